// One frame's update of a 10,000-node tree where every node runs an action.
// Prints nodes per millisecond, and the frame's cost relative to merely setting the position
// of every node once (measured in the same run), so the numbers compare across machines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Core.h"

namespace {

constexpr int kParents = 100;
constexpr int kChildrenPerParent = 99;
constexpr int kNodes = kParents * (kChildrenPerParent + 1);

struct Tree {
    eng::Scene* scene = nullptr;
    std::vector<eng::Node*> nodes;
};

Tree buildTree() {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    Tree t;
    t.scene = eng::Scene::create();
    d->runWithScene(t.scene);
    d->step(1.f / 60.f);
    for (int p = 0; p < kParents; ++p) {
        eng::Node* parent = eng::Node::create();
        parent->setPosition(static_cast<float>(p * 9), 100.f);
        t.scene->addChild(parent, p % 3);
        parent->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.f, 360.f)));
        t.nodes.push_back(parent);
        for (int c = 0; c < kChildrenPerParent; ++c) {
            eng::Node* child = eng::Node::create();
            child->setContentSize(eng::Size(10, 10));
            parent->addChild(child, c % 5);
            child->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::MoveBy::create(0.5f, eng::Vec2(10, 0)),
                                      eng::MoveBy::create(0.5f, eng::Vec2(-10, 0)), nullptr)));
            t.nodes.push_back(child);
        }
    }
    d->step(1.f / 60.f);
    return t;
}

// Seconds for one pass that sets every node's position: the cheapest useful per-node work.
double baselineSeconds(const Tree& t) {
    using clock = std::chrono::steady_clock;
    const int reps = 200;
    auto start = clock::now();
    for (int r = 0; r < reps; ++r) {
        for (eng::Node* n : t.nodes) {
            n->setPosition(n->getPositionX() + 0.001f, n->getPositionY());
        }
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(clock::now() - start).count() / reps;
}

void BM_FrameUpdate10kNodesWithActions(benchmark::State& state) {
    Tree t = buildTree();
    double baseline = baselineSeconds(t);
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) {
        d->step(1.f / 60.f);
    }
    double perFrame = 0.0;
    {
        using clock = std::chrono::steady_clock;
        auto start = clock::now();
        const int frames = 50;
        for (int i = 0; i < frames; ++i) {
            d->step(1.f / 60.f);
        }
        perFrame = std::chrono::duration<double>(clock::now() - start).count() / frames;
    }
    state.counters["nodes_per_ms"] = static_cast<double>(kNodes) / (perFrame * 1000.0);
    state.counters["frame_vs_set_position"] = perFrame / baseline;
    d->reset();
}
BENCHMARK(BM_FrameUpdate10kNodesWithActions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
