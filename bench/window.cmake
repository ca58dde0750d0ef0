set(BENCH_LIBS demo platform)
