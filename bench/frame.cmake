set(BENCH_LIBS demo)
