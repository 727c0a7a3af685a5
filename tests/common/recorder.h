/*
 * Each override passes its hook's name and a matching optional callback to one helper, which
 * appends "label:hook" to a journal the test supplies and then runs the callback. Recorders given
 * the same journal interleave there, so a test can compare the order of hooks across objects.
 */
#pragma once
// A component that writes every hook it receives into a shared journal, for lifecycle tests.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace em::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
  public:
    Recorder(Journal& journal, std::string label) : journal_(&journal), label_(std::move(label)) {}

    std::function<void(Recorder&)> onWake, onEnable, onFirstFrame, onFrame, onPhysicsStep,
        onLateFrame, onDisable, onDestroy;

    void OnWake() override { Hit("wake", onWake); }
    void OnEnable() override { Hit("enable", onEnable); }
    void OnFirstFrame() override { Hit("first", onFirstFrame); }
    void OnFrame() override { Hit("frame", onFrame); }
    void OnPhysicsStep() override { Hit("step", onPhysicsStep); }
    void OnLateFrame() override { Hit("late", onLateFrame); }
    void OnDisable() override { Hit("disable", onDisable); }
    void OnDestroy() override { Hit("destroy", onDestroy); }

  private:
    void Hit(const char* hook, const std::function<void(Recorder&)>& extra) {
        // Written before the callback runs, so whatever the callback triggers is journalled after
        // this entry.
        journal_->push_back(label_ + ":" + hook);
        if (extra) extra(*this);
    }
    // Not owned: it must outlive the recorder, which writes to it up to its destroy hook.
    Journal* journal_;
    std::string label_;
};

}  // namespace em::test
