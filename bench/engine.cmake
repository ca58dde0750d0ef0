set(BENCH_LIBS physics)
