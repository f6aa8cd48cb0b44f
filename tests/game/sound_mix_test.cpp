// The game's own clips through the mixer: every clip the content defines, all sounding at once at
// full volume (far louder than play ever gets), stays below full scale and follows the exact sum
// of the clips smoothly, without a jump of its own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/scene/json_file.h"

using namespace sky;

namespace {

constexpr int kRate = 48000;

// Every clip written in the content's scene and prefab files.
void collectClips(const Json& node, std::vector<std::shared_ptr<const AudioClip>>& out, std::string& errors) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            const bool clipField = key == "clip" || key == "coinCollect" || key.ends_with("_Clip");
            if (clipField && it->is_object()) {
                std::string error;
                if (auto clip = AudioClip::fromJson(*it, error)) out.push_back(clip);
                else errors += error + "\n";
            } else {
                collectClips(*it, out, errors);
            }
        }
    } else if (node.is_array()) {
        for (const Json& item : node) collectClips(item, out, errors);
    }
}

std::vector<std::shared_ptr<const AudioClip>> contentClips() {
    std::vector<std::shared_ptr<const AudioClip>> clips;
    std::string errors;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SKYROOK_CONTENT_DIR)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".json" || (path.find("/scenes/") == std::string::npos && path.find("/prefabs/") == std::string::npos))
            continue;
        Json j;
        SceneErrors fileErrors;
        if (readJsonFile(path, j, fileErrors)) collectClips(j, clips, errors);
    }
    EXPECT_EQ(errors, "");
    return clips;
}

}  // namespace

TEST(GameSoundMix, AllTheContentsClipsAtOnceNeverClipAndNeverJump) {
    const auto clips = contentClips();
    ASSERT_GE(clips.size(), 20u);  // the menus', the gameplay's and the prefabs' sounds

    Engine engine;
    AudioSystem& audio = engine.addModule<AudioSystem>();
    std::vector<std::vector<float>> rendered;
    for (const auto& clip : clips) {
        AudioSource& source = engine.scene().create("Source " + clip->name).add<AudioSource>();
        source.clip = clip;
        source.play();
        rendered.push_back(clip->render(kRate));
    }
    const int seconds = 3, chunk = kRate / 60;
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
    for (size_t at = 0; at < out.size(); at += chunk) {
        engine.tick(1.0f / 60);
        audio.mix(out.data() + at, chunk, kRate);
    }
    std::vector<double> exact(out.size(), 0.0);
    for (const auto& s : rendered)
        for (size_t i = 0; i < std::min(s.size(), exact.size()); ++i) exact[i] += s[i] * AudioSystem::headroom;

    double loudestSum = 0;
    float loudestOut = 0;
    int jumps = 0;
    size_t firstJump = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        loudestSum = std::max(loudestSum, std::abs(exact[i]));
        loudestOut = std::max(loudestOut, std::abs(out[i]));
        if (i == 0) continue;
        // The limiter may only turn the sum down smoothly: no step bigger than the sum's own.
        const double own = std::abs(exact[i] - exact[i - 1]);
        if (std::abs(out[i] - out[i - 1]) > own + 2e-3 && jumps++ == 0) firstJump = i;
    }
    EXPECT_GT(loudestSum, 1.5);  // the sum alone would clip hard
    EXPECT_LT(loudestOut, 1.0f);
    EXPECT_GT(loudestOut, SoftLimiter::knee);
    EXPECT_EQ(jumps, 0) << "first at sample " << firstJump;
}
