// Built for AVX2 outside any per-ISA namespace, as a leaked inline function
// would be: check_isa.sh must reject it.
float isaLeakProbe(const float* v, int n) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += v[i] * 2.0f;
    return s;
}

void isaLeakProbeScale(float* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = v[i] * 3.0f + 1.0f;
}
