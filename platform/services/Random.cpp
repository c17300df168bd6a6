#include <mutex>
#include <random>

#include "platform/services/Application.h"

namespace platform {
namespace {

std::mutex mutex;

std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(mutex);
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Engine());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(mutex);
    float v = std::uniform_real_distribution<float>(minInclusive, maxInclusive)(Engine());
    return v > maxInclusive ? maxInclusive : v;
}

void Random::InitState(unsigned seed) {
    std::lock_guard lock(mutex);
    Engine().seed(seed);
}

}  // namespace platform
