set(BENCH_LIBS demo_chart chart plot draw)
