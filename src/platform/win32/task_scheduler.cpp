#include "platform/task_scheduler.h"

#include "platform/win32/com.h"

#include <windows.h>
#include <taskschd.h>

namespace quorvane::platform {
namespace {

using com::Bstr;
using com::ComPtr;
using com::ComScope;

// The weekly trigger as the Task Scheduler's documentation gives it; the
// compiler's headers leave it out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct IWeeklyTrigger : public ITrigger {
    virtual HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* days) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short days) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WeeksInterval(short* weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WeeksInterval(short weeks) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* delay) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR delay) = 0;
};
#pragma GCC diagnostic pop
constexpr GUID IID_IWeeklyTrigger{0x5038fc98, 0x82ff, 0x436d, {0x87, 0x28, 0xa5, 0x12, 0xa5, 0x7c, 0x9d, 0xc1}};

TaskSchedulerStatus status_of(HRESULT hr) {
    if (SUCCEEDED(hr)) return {};
    return {static_cast<std::int32_t>(hr), win32_error_text(static_cast<DWORD>(hr))};
}

std::string text_of(BSTR b) {
    std::string out = b ? from_wide(std::wstring(b, ::SysStringLen(b))) : std::string();
    ::SysFreeString(b);
    return out;
}

bool flag(VARIANT_BOOL b) { return b != VARIANT_FALSE; }
VARIANT_BOOL flag(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A connected service and the folder asked for, for the life of one call.
struct Session {
    ComScope scope;
    ComPtr<ITaskService> service;
    ComPtr<ITaskFolder> folder;
    HRESULT hr = E_FAIL;

    explicit Session(const std::string* folder_path) {
        if (!scope.usable()) {
            hr = scope.status();
            return;
        }
        hr = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                service.out_void());
        VARIANT empty;
        ::VariantInit(&empty);
        if (SUCCEEDED(hr)) hr = service->Connect(empty, empty, empty, empty);
        if (SUCCEEDED(hr) && folder_path) {
            const Bstr path(*folder_path);
            hr = service->GetFolder(path.get(), folder.out());
        }
    }
};

HRESULT add_trigger(ITriggerCollection* triggers, const TaskTrigger& t) {
    const TASK_TRIGGER_TYPE2 type = t.type == TaskTrigger::DAILY    ? TASK_TRIGGER_DAILY
                                    : t.type == TaskTrigger::WEEKLY ? TASK_TRIGGER_WEEKLY
                                                                    : TASK_TRIGGER_TIME;
    ComPtr<ITrigger> trigger;
    HRESULT hr = triggers->Create(type, trigger.out());
    const Bstr start(t.start_boundary);
    if (SUCCEEDED(hr)) hr = trigger->put_StartBoundary(start.get());
    if (SUCCEEDED(hr)) hr = trigger->put_Enabled(flag(t.enabled));
    if (SUCCEEDED(hr) && type == TASK_TRIGGER_DAILY) {
        ComPtr<IDailyTrigger> daily;
        hr = trigger->QueryInterface(IID_IDailyTrigger, daily.out_void());
        if (SUCCEEDED(hr)) hr = daily->put_DaysInterval(1);
    }
    if (SUCCEEDED(hr) && type == TASK_TRIGGER_WEEKLY) {
        ComPtr<IWeeklyTrigger> weekly;
        hr = trigger->QueryInterface(IID_IWeeklyTrigger, weekly.out_void());
        if (SUCCEEDED(hr)) hr = weekly->put_DaysOfWeek(static_cast<short>(t.days_of_week));
        if (SUCCEEDED(hr)) hr = weekly->put_WeeksInterval(1);
    }
    return hr;
}

HRESULT add_action(IActionCollection* actions, const TaskAction& a) {
    ComPtr<IAction> action;
    HRESULT hr = actions->Create(TASK_ACTION_EXEC, action.out());
    ComPtr<IExecAction> exec;
    if (SUCCEEDED(hr)) hr = action->QueryInterface(IID_IExecAction, exec.out_void());
    const Bstr path(a.path), arguments(a.arguments), folder(a.working_directory);
    if (SUCCEEDED(hr)) hr = exec->put_Path(path.get());
    if (SUCCEEDED(hr) && !a.arguments.empty()) hr = exec->put_Arguments(arguments.get());
    if (SUCCEEDED(hr) && !a.working_directory.empty()) hr = exec->put_WorkingDirectory(folder.get());
    return hr;
}

HRESULT fill(ITaskDefinition* task, const TaskDefinition& d) {
    ComPtr<ITriggerCollection> triggers;
    HRESULT hr = task->get_Triggers(triggers.out());
    for (const auto& t : d.triggers)
        if (SUCCEEDED(hr)) hr = add_trigger(triggers.get(), t);
    ComPtr<IActionCollection> actions;
    if (SUCCEEDED(hr)) hr = task->get_Actions(actions.out());
    for (const auto& a : d.actions)
        if (SUCCEEDED(hr)) hr = add_action(actions.get(), a);
    ComPtr<IPrincipal> principal;
    if (SUCCEEDED(hr)) hr = task->get_Principal(principal.out());
    if (SUCCEEDED(hr)) hr = principal->put_LogonType(static_cast<TASK_LOGON_TYPE>(d.logon_type));
    if (SUCCEEDED(hr)) hr = principal->put_RunLevel(static_cast<TASK_RUNLEVEL_TYPE>(d.run_level));
    ComPtr<ITaskSettings> settings;
    if (SUCCEEDED(hr)) hr = task->get_Settings(settings.out());
    if (SUCCEEDED(hr)) hr = settings->put_Enabled(flag(d.enabled));
    if (SUCCEEDED(hr)) hr = settings->put_StartWhenAvailable(flag(d.start_when_available));
    if (SUCCEEDED(hr)) hr = settings->put_StopIfGoingOnBatteries(flag(d.stop_if_going_on_batteries));
    if (SUCCEEDED(hr)) hr = settings->put_DisallowStartIfOnBatteries(flag(d.disallow_start_if_on_batteries));
    return hr;
}

std::optional<TaskTrigger> read_trigger(ITrigger* trigger) {
    TASK_TRIGGER_TYPE2 type = TASK_TRIGGER_TIME;
    if (FAILED(trigger->get_Type(&type))) return std::nullopt;
    TaskTrigger t;
    t.type = type == TASK_TRIGGER_DAILY    ? TaskTrigger::DAILY
             : type == TASK_TRIGGER_WEEKLY ? TaskTrigger::WEEKLY
                                           : TaskTrigger::TIME;
    BSTR start = nullptr;
    if (SUCCEEDED(trigger->get_StartBoundary(&start))) t.start_boundary = text_of(start);
    VARIANT_BOOL enabled = VARIANT_TRUE;
    if (SUCCEEDED(trigger->get_Enabled(&enabled))) t.enabled = flag(enabled);
    if (type == TASK_TRIGGER_WEEKLY) {
        ComPtr<IWeeklyTrigger> weekly;
        short days = 0;
        if (SUCCEEDED(trigger->QueryInterface(IID_IWeeklyTrigger, weekly.out_void())) &&
            SUCCEEDED(weekly->get_DaysOfWeek(&days)))
            t.days_of_week = days;
    }
    return t;
}

TaskDefinition read_definition(ITaskDefinition* task) {
    TaskDefinition d;
    ComPtr<ITriggerCollection> triggers;
    LONG count = 0;
    if (SUCCEEDED(task->get_Triggers(triggers.out())) && SUCCEEDED(triggers->get_Count(&count))) {
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<ITrigger> trigger;
            if (SUCCEEDED(triggers->get_Item(i, trigger.out())))
                if (auto t = read_trigger(trigger.get())) d.triggers.push_back(*t);
        }
    }
    ComPtr<IActionCollection> actions;
    if (SUCCEEDED(task->get_Actions(actions.out())) && SUCCEEDED(actions->get_Count(&count))) {
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IAction> action;
            ComPtr<IExecAction> exec;
            if (FAILED(actions->get_Item(i, action.out())) ||
                FAILED(action->QueryInterface(IID_IExecAction, exec.out_void())))
                continue;
            TaskAction a;
            BSTR b = nullptr;
            if (SUCCEEDED(exec->get_Path(&b))) a.path = text_of(b);
            b = nullptr;
            if (SUCCEEDED(exec->get_Arguments(&b))) a.arguments = text_of(b);
            b = nullptr;
            if (SUCCEEDED(exec->get_WorkingDirectory(&b))) a.working_directory = text_of(b);
            d.actions.push_back(std::move(a));
        }
    }
    ComPtr<IPrincipal> principal;
    if (SUCCEEDED(task->get_Principal(principal.out()))) {
        TASK_LOGON_TYPE logon = TASK_LOGON_NONE;
        if (SUCCEEDED(principal->get_LogonType(&logon))) d.logon_type = logon;
        TASK_RUNLEVEL_TYPE level = TASK_RUNLEVEL_LUA;
        if (SUCCEEDED(principal->get_RunLevel(&level))) d.run_level = level;
    }
    ComPtr<ITaskSettings> settings;
    if (SUCCEEDED(task->get_Settings(settings.out()))) {
        VARIANT_BOOL b = VARIANT_FALSE;
        if (SUCCEEDED(settings->get_Enabled(&b))) d.enabled = flag(b);
        if (SUCCEEDED(settings->get_StartWhenAvailable(&b))) d.start_when_available = flag(b);
        if (SUCCEEDED(settings->get_StopIfGoingOnBatteries(&b))) d.stop_if_going_on_batteries = flag(b);
        if (SUCCEEDED(settings->get_DisallowStartIfOnBatteries(&b))) d.disallow_start_if_on_batteries = flag(b);
    }
    return d;
}

}  // namespace

TaskSchedulerStatus task_scheduler_connect() { return status_of(Session(nullptr).hr); }

TaskSchedulerStatus delete_scheduled_task(const std::string& folder, const std::string& name) {
    Session session(&folder);
    if (FAILED(session.hr)) return status_of(session.hr);
    const Bstr task(name);
    return status_of(session.folder->DeleteTask(task.get(), 0));
}

TaskSchedulerStatus register_scheduled_task(const std::string& folder, const std::string& name,
                                            const TaskDefinition& definition, int flags, int logon_type) {
    Session session(&folder);
    if (FAILED(session.hr)) return status_of(session.hr);
    ComPtr<ITaskDefinition> task;
    HRESULT hr = session.service->NewTask(0, task.out());
    if (SUCCEEDED(hr)) hr = fill(task.get(), definition);
    if (FAILED(hr)) return status_of(hr);
    VARIANT empty;
    ::VariantInit(&empty);
    ComPtr<IRegisteredTask> registered;
    const Bstr task_name(name);
    return status_of(session.folder->RegisterTaskDefinition(task_name.get(), task.get(), flags, empty, empty,
                                                            static_cast<TASK_LOGON_TYPE>(logon_type), empty,
                                                            registered.out()));
}

std::optional<TaskDefinition> read_scheduled_task(const std::string& folder, const std::string& name) {
    Session session(&folder);
    if (FAILED(session.hr)) return std::nullopt;
    ComPtr<IRegisteredTask> registered;
    const Bstr task_name(name);
    if (FAILED(session.folder->GetTask(task_name.get(), registered.out()))) return std::nullopt;
    ComPtr<ITaskDefinition> task;
    if (FAILED(registered->get_Definition(task.out()))) return std::nullopt;
    return read_definition(task.get());
}

}  // namespace quorvane::platform
