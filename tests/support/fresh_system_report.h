#pragma once
// The system report collected anew for the life of the object and dropped after,
// so a case sees the machine it injected and leaves none of it to the next case.

#include "core/system_info.h"

namespace quorvane::test {

class FreshSystemReport {
public:
    FreshSystemReport() { SysInfoExtractor::forget_report(); }
    ~FreshSystemReport() { SysInfoExtractor::forget_report(); }
    FreshSystemReport(const FreshSystemReport&) = delete;
    FreshSystemReport& operator=(const FreshSystemReport&) = delete;
};

}  // namespace quorvane::test
