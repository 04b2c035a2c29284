#pragma once
// The callbacks through which the update run's services report: a log line
// (message, level) and three progress reports (what is being worked on, the
// percentage of the current step, units done of units in all).

#include <functional>
#include <string>

namespace quorvane {

using UpdateLogFn = std::function<void(const std::string& message, const std::string& level)>;
using CurrentDriverFn = std::function<void(const std::string& text)>;
using StepPercentFn = std::function<void(int percent)>;
using UnitsFn = std::function<void(int done, int total)>;

struct UpdateProgress {
    CurrentDriverFn current_driver;
    StepPercentFn progress;
    UnitsFn total;
};

}  // namespace quorvane
