#pragma once
// ParticleSystemQuad: a point emitter of textured particles, described by a property list of
// ours (format in docs/particles.md): emission rate, how many may live at once, how long the
// emitter runs, life, speed, angle, gravity, start and end size, colour and spin, each with a
// variance, the particle picture and its blending.
//
// The system advances with the frame's dt (scheduled update while running) and draws every
// particle through the renderer; randomness comes from eng::Random, so a seeded run repeats.
// With auto-remove on, it leaves its parent once it has stopped and its last particle died.

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"
#include "engine/core/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

class ParticleSystemQuad : public Node {
public:
    // Emitter settings (what a particle file holds).
    struct Config {
        int totalParticles = 100;   // most particles alive at once
        float emissionRate = -1.f;  // per second; negative: totalParticles / life
        float duration = -1.f;      // seconds the emitter runs; negative: forever
        float life = 1.f, lifeVariance = 0.f;
        float speed = 100.f, speedVariance = 0.f;
        float angle = 90.f, angleVariance = 0.f;  // degrees, 0 = right, 90 = up
        Vec2 gravity;
        Vec2 sourcePosition;  // where the emitter is placed
        Vec2 positionVariance;
        float startSize = 16.f, startSizeVariance = 0.f;
        float endSize = -1.f, endSizeVariance = 0.f;  // negative: keep the start size
        float startSpin = 0.f, startSpinVariance = 0.f;
        float endSpin = 0.f, endSpinVariance = 0.f;
        Color4F startColor = Color4F(1, 1, 1, 1), startColorVariance = Color4F(0, 0, 0, 0);
        Color4F endColor = Color4F(1, 1, 1, 0), endColorVariance = Color4F(0, 0, 0, 0);
        std::string texture;  // resolved next to the file, then through the search paths
        BlendMode blend = BlendMode::Normal;
    };

    // A system from a particle file; null (plus one log line) when it is missing or malformed.
    static ParticleSystemQuad* create(const std::string& plist);
    // A system from settings made in code.
    static ParticleSystemQuad* createWithConfig(const Config& config);

    // Reads a particle file's map into settings; false plus one log line naming `file`.
    static bool parseConfig(const ValueMap& map, const std::string& file, Config& out);

    // Applies settings and restarts.
    virtual bool initWithConfig(const Config& config);
    // Leaves the parent once stopped and empty.
    void setAutoRemoveOnFinish(bool on) { _autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemove; }
    // Stops emitting (living particles finish their life).
    void stopSystem();
    // Starts again from an empty system.
    void resetSystem();
    // True while emitting.
    bool isActive() const { return _active; }
    // Particles alive now.
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    // The settings in use.
    const Config& getConfig() const { return _config; }
    // Replaces the particle picture.
    void setTexture(Texture2D* texture) { _texture = texture; }
    Texture2D* getTexture() const { return _texture.get(); }

    // Advances the simulation by dt seconds (called every frame while running).
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& transform,
              const RenderState& state) override;

    // One living particle (exposed for tests and tools).
    struct Particle {
        Vec2 position, velocity;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    // The living particles.
    const std::vector<Particle>& getParticles() const { return _particles; }

protected:
    ParticleSystemQuad() = default;

private:
    void emit();

    Config _config;
    RefPtr<Texture2D> _texture;
    std::vector<Particle> _particles;
    float _emitCounter = 0.f;
    float _elapsed = 0.f;
    bool _active = true;
    bool _autoRemove = false;
};

}  // namespace eng
