#pragma once
// One cancellable step of a game operation (a download, a 7-Zip run).
//
// While it lives, the step's token sits in the App's cancellation slot (in
// place of whatever was there, which is not called), so CancelUpdate or the
// next operation stops exactly this step. Cancelling the step also cancels
// `operation`, which ends the whole run; cancelling `operation` cancels the
// step. The step's token is cancelled when the scope ends.
//
// An operation keeps an idle StepScope registered between its steps, so a
// cancel that arrives between two downloads still ends the run.
#include "core/cancel.h"
#include "launcher/app.h"

namespace game {

class StepScope {
public:
    StepScope(launcher::App& app, const core::CancelToken& operation);
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

    const core::CancelToken& token() const { return step_.token(); }

private:
    launcher::App::StepToken step_;
    // Destroyed before step_, so the step's own end never reaches operation.
    core::CancelToken::Registration fromOperation_;
    core::CancelToken::Registration toOperation_;
};

}  // namespace game
