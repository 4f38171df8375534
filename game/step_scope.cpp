#include "game/step_scope.h"

namespace game {

StepScope::StepScope(launcher::App& app, const core::CancelToken& operation) : step_(app) {
    fromOperation_ = operation.onCancel(step_.token().canceller());
    toOperation_ = step_.token().onCancel(operation.canceller());
}

}  // namespace game
