/*
 * Turns a particle file into settings, then simulates and draws the particles they describe.
 * create resolves the path, parseConfig checks the map, and initWithConfig stores the result,
 * loads the picture and restarts the system. While the node is running, update emits, ages and
 * moves particles, and draw reads the list it leaves behind. Positions are relative to the node,
 * so moving it carries its living particles along.
 */
#include "engine/render/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

// The format value parseConfig accepts; a file that names none counts as having it.
constexpr int kFormat = 1;
constexpr int kMaxParticles = 10000;

// -1 .. 1, from the engine's random source.
float minus1to1() {
    return Random::random01() * 2.f - 1.f;
}

// Checks the stored type, so text such as "5" is refused instead of converted.
bool isNumber(const Value& v) {
    return v.getType() == Value::Type::INTEGER || v.getType() == Value::Type::FLOAT ||
           v.getType() == Value::Type::DOUBLE;
}

// Reads optional fields, remembering the first malformed one for the log line.
class Reader {
public:
    // Keeps a reference, not a copy: the map must outlive the reader.
    Reader(const ValueMap& map) : _map(map) {}

    // A missing key leaves `out` as it was, so the caller's default stands; a malformed one does
    // too, but is recorded as an error.
    void number(const char* key, float& out) {
        auto it = _map.find(key);
        if (it == _map.end()) {
            return;
        }
        // NaN and infinities pass every comparison below the wrong way (and cannot become
        // an integer).
        if (!isNumber(it->second) || !std::isfinite(it->second.asDouble()) ||
            std::fabs(it->second.asDouble()) > std::numeric_limits<float>::max()) {
            fail(key, "a finite number");
            return;
        }
        out = it->second.asFloat();
    }

    void color(const char* key, Color4F& out) {
        auto it = _map.find(key);
        if (it == _map.end()) {
            return;
        }
        if (it->second.getType() != Value::Type::VECTOR || it->second.asValueVector().size() != 4) {
            fail(key, "an array of four numbers");
            return;
        }
        // Collected aside first, so a bad third component does not leave `out` half changed.
        float c[4];
        for (int i = 0; i < 4; ++i) {
            const Value& v = it->second.asValueVector()[i];
            if (!isNumber(v)) {
                fail(key, "an array of four numbers");
                return;
            }
            c[i] = v.asFloat();
        }
        out = Color4F(c[0], c[1], c[2], c[3]);
    }

    void string(const char* key, std::string& out) {
        auto it = _map.find(key);
        if (it == _map.end()) {
            return;
        }
        if (it->second.getType() != Value::Type::STRING) {
            fail(key, "a string");
            return;
        }
        out = it->second.asString();
    }

    void fail(const char* key, const char* expected) {
        if (_error.empty()) {
            _error = std::string("\"") + key + "\" must be " + expected;
        }
    }
    const std::string& error() const { return _error; }

private:
    const ValueMap& _map;
    std::string _error;
};

float clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

}  // namespace

// Starts from Config's defaults and fills a local copy; `out` is written on success alone, so a
// rejected file leaves the caller's settings untouched.
bool ParticleSystemQuad::parseConfig(const ValueMap& map, const std::string& file, Config& out) {
    if (map.empty()) {
        logWarning("ParticleSystemQuad: %s is empty or not a property list", file.c_str());
        return false;
    }
    Config c;
    Reader r(map);
    float format = kFormat;
    // Read as a float because the reader yields floats; whole numbers up to the limit of 10000 are
    // exact in one.
    float total = static_cast<float>(c.totalParticles);
    r.number("format", format);
    r.number("totalParticles", total);
    r.number("emissionRate", c.emissionRate);
    r.number("duration", c.duration);
    r.number("life", c.life);
    r.number("lifeVariance", c.lifeVariance);
    r.number("speed", c.speed);
    r.number("speedVariance", c.speedVariance);
    r.number("angle", c.angle);
    r.number("angleVariance", c.angleVariance);
    r.number("gravityX", c.gravity.x);
    r.number("gravityY", c.gravity.y);
    r.number("sourcePositionX", c.sourcePosition.x);
    r.number("sourcePositionY", c.sourcePosition.y);
    r.number("positionVarianceX", c.positionVariance.x);
    r.number("positionVarianceY", c.positionVariance.y);
    r.number("startSize", c.startSize);
    r.number("startSizeVariance", c.startSizeVariance);
    r.number("endSize", c.endSize);
    r.number("endSizeVariance", c.endSizeVariance);
    r.number("startSpin", c.startSpin);
    r.number("startSpinVariance", c.startSpinVariance);
    r.number("endSpin", c.endSpin);
    r.number("endSpinVariance", c.endSpinVariance);
    r.color("startColor", c.startColor);
    r.color("startColorVariance", c.startColorVariance);
    r.color("endColor", c.endColor);
    r.color("endColorVariance", c.endColorVariance);
    r.string("texture", c.texture);
    std::string blend = "normal";
    r.string("blend", blend);
    if (blend == "additive") {
        c.blend = BlendMode::Additive;
    } else if (blend != "normal") {
        r.fail("blend", "\"normal\" or \"additive\"");
    }
    // Compared as a number: 3e9 or 1.5 must not go through a cast to int.
    if (format != static_cast<float>(kFormat)) {
        r.fail("format", "1");
    }
    if (total < 1 || total > kMaxParticles) {
        r.fail("totalParticles", "between 1 and 10000");
    }
    // Life is a divisor when update derives the emission rate, so zero is refused.
    if (!(c.life > 0)) {
        r.fail("life", "above 0");
    }
    if (!r.error().empty()) {
        logWarning("ParticleSystemQuad: %s: %s", file.c_str(), r.error().c_str());
        return false;
    }
    // The range check has passed, so the cast cannot overflow; a fraction is cut off, 2.5 becoming
    // 2.
    c.totalParticles = static_cast<int>(total);
    out = c;
    return true;
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plist) {
    auto* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    if (full.empty()) {
        return nullptr;
    }
    Config config;
    if (!parseConfig(files->getValueMapFromFile(full), full, config)) {
        return nullptr;
    }
    // For "/res/fx/fire.plist" and "spark.png" this tries "/res/fx/spark.png". If that does not
    // exist, the name stays as written for the texture cache to look up; a path starting with a
    // slash is left alone.
    if (!config.texture.empty() && config.texture[0] != '/') {
        const auto slash = full.find_last_of('/');
        const std::string beside =
            (slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) +
            config.texture;
        if (files->isFileExist(beside)) {
            config.texture = beside;
        }
    }
    return createWithConfig(config);
}

ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const Config& config) {
    return createWith(new ParticleSystemQuad(), &ParticleSystemQuad::initWithConfig, config);
}

// Takes the settings as given: the range checks are in parseConfig, so code that fills a Config
// itself must keep to them.
bool ParticleSystemQuad::initWithConfig(const Config& config) {
    if (!Node::init()) {
        return false;
    }
    _config = config;
    // Dropped first, so that settings without a picture do not keep the previous one.
    _texture.reset();
    if (!config.texture.empty()) {
        // A missing picture is logged by the cache; particles are then drawn as nothing.
        _texture = TextureCache::getInstance()->addImage(config.texture);
    }
    setPosition(config.sourcePosition);
    // Room for the full count up front: update stops emitting at totalParticles, so the list does
    // not reallocate while running.
    _particles.reserve(static_cast<size_t>(config.totalParticles));
    resetSystem();
    return true;
}

void ParticleSystemQuad::resetSystem() {
    _particles.clear();
    _emitCounter = 0.f;
    _elapsed = 0.f;
    _active = true;
}

// Living particles stay in the list and update goes on ageing them. Emission resumes through
// resetSystem, which also discards them.
void ParticleSystemQuad::stopSystem() {
    _active = false;
    _emitCounter = 0.f;
}

// Updates are tied to being on stage: outside it the particles freeze, and on return they carry
// on, since nothing is reset here.
void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystemQuad::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Creates one particle with its start values and per-second rates of change. The number and order
// of random draws decide what a seeded run shows, so adding or moving one changes every later
// particle.
void ParticleSystemQuad::emit() {
    const Config& c = _config;
    Particle p;
    // Drawn first because the rates below divide by it.
    p.timeToLive = std::max(0.f, c.life + c.lifeVariance * minus1to1());
    p.position = Vec2(c.positionVariance.x * minus1to1(), c.positionVariance.y * minus1to1());
    const float angle =
        (c.angle + c.angleVariance * minus1to1()) * static_cast<float>(M_PI) / 180.f;
    const float speed = c.speed + c.speedVariance * minus1to1();
    // With angle 90 and speed 100 this is about (0, 100), straight up.
    p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);

    auto varied = [](const Color4F& base, const Color4F& var) {
        return Color4F(clamp01(base.r + var.r * minus1to1()), clamp01(base.g + var.g * minus1to1()),
                       clamp01(base.b + var.b * minus1to1()),
                       clamp01(base.a + var.a * minus1to1()));
    };
    const Color4F start = varied(c.startColor, c.startColorVariance);
    const Color4F end = varied(c.endColor, c.endColorVariance);
    p.color = start;
    // A lifetime of zero would divide by zero, so 1 stands in; such a particle is removed by the
    // ageing loop of the same update.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.f;
    p.deltaColor = Color4F((end.r - start.r) / life, (end.g - start.g) / life,
                           (end.b - start.b) / life, (end.a - start.a) / life);

    p.size = std::max(0.f, c.startSize + c.startSizeVariance * minus1to1());
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, c.endSize + c.endSizeVariance * minus1to1());
        // From 16 to 0 over a life of 2 seconds gives -8 per second.
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = c.startSpin + c.startSpinVariance * minus1to1();
    const float endSpin = c.endSpin + c.endSpinVariance * minus1to1();
    // endSpin is the final rotation, not a speed: from 0 to 360 degrees over 2 seconds turns at
    // 180 per second.
    p.deltaRotation = (endSpin - p.rotation) / life;
    _particles.push_back(p);
}

// Emits first, then ages everything, so a new particle already lives through the whole dt of its
// first frame.
void ParticleSystemQuad::update(float dt) {
    if (dt < 0) {
        return;
    }
    const Config& c = _config;
    if (_active) {
        // The derived rate keeps the system about full: 100 particles with a life of 2 seconds
        // give 50 per second. A rate of zero emits nothing.
        const float rate = c.emissionRate >= 0 ? c.emissionRate : c.totalParticles / c.life;
        if (rate > 0) {
            const float interval = 1.f / rate;
            _emitCounter += dt;
            // At 50 per second the interval is 0.02: a dt of 0.05 emits two particles and carries
            // 0.01 over to the next frame, so the rate does not depend on frame length.
            while (static_cast<int>(_particles.size()) < c.totalParticles &&
                   _emitCounter > interval) {
                emit();
                _emitCounter -= interval;
            }
            if (static_cast<int>(_particles.size()) >= c.totalParticles) {
                // While the system is full, at most one interval is saved up; otherwise the time
                // spent waiting would burst out as soon as particles die.
                _emitCounter = std::min(_emitCounter, interval);
            }
        }
        _elapsed += dt;
        // Checked after emitting, so a duration of 0 still lets the first update emit before it
        // stops.
        if (c.duration >= 0 && _elapsed >= c.duration) {
            stopSystem();
        }
    }
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes the
            // drawing order. The index stays put, because the particle moved in has not been aged
            // yet.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        // Velocity changes before position, so this frame's gravity already counts in this frame's
        // move.
        p.velocity = p.velocity + c.gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.color = Color4F(
            clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
            clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt));
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Also reached after a stopSystem call from outside, once the last particle has died.
    if (!_active && _particles.empty() && _autoRemove && getParent()) {
        retain();  // leaving the parent must not delete us inside our own update
        removeFromParentAndCleanup(true);
        // Gives back the reference taken above later, not at once, so the object outlasts this
        // call.
        autorelease();
    }
}

void ParticleSystemQuad::draw(Renderer& renderer, const AffineTransform& transform,
                              const RenderState& state) {
    if (!_texture || _particles.empty() || state.opacity <= 0.f) {
        return;
    }
    const Rect source(Vec2::ZERO, _texture->getContentSize());
    const Size texSize = _texture->getContentSize();
    QuadOptions options;
    options.blend = _config.blend;
    for (const Particle& p : _particles) {
        if (p.size <= 0.f || p.color.a <= 0.f) {
            continue;
        }
        // The picture keeps its aspect; its larger side is the particle's size.
        const float k = p.size / std::max(texSize.width, texSize.height);
        // A 64 × 32 picture at size 16 has k = 0.25 and is drawn 16 × 8.
        const float w = texSize.width * k;
        const float h = texSize.height * k;
        // Rotation comes before translation, and the rectangle drawn below is centred on the
        // origin, so each particle spins about its own middle.
        const AffineTransform local =
            AffineTransform::makeRotationDegrees(p.rotation)
                .concat(AffineTransform::makeTranslation(p.position.x, p.position.y));
        // Particle channels run 0..1 and the state's colour 0..255, so their product is already in
        // byte range; adding 0.5 rounds it. Opacity is a 0..1 factor, so alpha is clamped and then
        // scaled.
        const Color4B color(
            static_cast<uint8_t>(p.color.r * state.color.r + 0.5f),
            static_cast<uint8_t>(p.color.g * state.color.g + 0.5f),
            static_cast<uint8_t>(p.color.b * state.color.b + 0.5f),
            static_cast<uint8_t>(clamp01(p.color.a * state.opacity) * 255.f + 0.5f));
        renderer.drawTexture(*_texture, source, Rect(-w * 0.5f, -h * 0.5f, w, h),
                             local.concat(transform), color, options);
    }
}

}  // namespace eng
