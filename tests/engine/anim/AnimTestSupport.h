#pragma once
// Shared set-up for the armature tests: fixtures on the search path, a fresh data cache and
// the warning lines written while a test runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setSearchPaths({KV_TEST_FIXTURES});
        eng::ArmatureDataManager::destroyInstance();
        eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::WARNING) {
                warnings.push_back(line);
            }
        });
    }
    void TearDown() override {
        eng::Log::setSink(nullptr);
        eng::AutoreleasePool::getInstance()->clear();
        eng::ArmatureDataManager::destroyInstance();
        eng::FileUtils::getInstance()->reset();
    }

    // Loads the puppet fixture and builds one armature from it.
    eng::Armature* makePuppet() {
        EXPECT_TRUE(eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "puppet/puppet.ExportJson"));
        eng::Armature* armature = eng::Armature::create("puppet");
        EXPECT_NE(armature, nullptr);
        return armature;
    }

    std::vector<std::string> warnings;
};
