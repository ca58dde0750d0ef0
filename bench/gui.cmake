set(BENCH_LIBS gui)
