// libcurl is opened at its first use instead of when a program is loaded:
// with the libraries it depends on (TLS, directory, SSH, IDN, HTTP/2 and more)
// it was the larger part of the dynamic loader's work before main, and
// nothing before the main window's first frame goes to the network. These
// definitions stand in for the libcurl calls the client makes and forward
// each one to the library. Without the library every call fails as libcurl
// reports a failed set-up, so a request fails instead of the program.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <cstdarg>

#include "platform/shared_library.h"

namespace {

// Never destroyed: forwarders may still be called while the program ends.
const quorvane::platform::SharedLibrary& library() {
    static const auto* const curl = [] {
        const auto* opened = new quorvane::platform::SharedLibrary("libcurl.so.4");
        if (!opened->is_open()) spdlog::error("The HTTP library could not be loaded: {}", opened->error());
        return opened;
    }();
    return *curl;
}

template <typename Function>
Function* real(const char* name) {
    return reinterpret_cast<Function*>(library().symbol(name));
}

}  // namespace

// Each forwarder looks its function up once.
#define QRVN_CURL_REAL(name) static auto* const real_fn = real<decltype(::name)>(#name)

extern "C" {

CURLcode curl_global_init(long flags) {
    QRVN_CURL_REAL(curl_global_init);
    return real_fn ? real_fn(flags) : CURLE_FAILED_INIT;
}

CURLU* curl_url() {
    QRVN_CURL_REAL(curl_url);
    return real_fn ? real_fn() : nullptr;
}

void curl_url_cleanup(CURLU* handle) {
    QRVN_CURL_REAL(curl_url_cleanup);
    if (real_fn) real_fn(handle);
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
    QRVN_CURL_REAL(curl_url_set);
    return real_fn ? real_fn(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
    QRVN_CURL_REAL(curl_url_get);
    return real_fn ? real_fn(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_free(void* p) {
    QRVN_CURL_REAL(curl_free);
    if (real_fn) real_fn(p);
}

time_t curl_getdate(const char* p, const time_t* unused) {
    QRVN_CURL_REAL(curl_getdate);
    return real_fn ? real_fn(p, unused) : -1;
}

CURL* curl_easy_init() {
    QRVN_CURL_REAL(curl_easy_init);
    return real_fn ? real_fn() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
    QRVN_CURL_REAL(curl_easy_cleanup);
    if (real_fn) real_fn(curl);
}

// The one argument after the option is read by the option's type, as
// libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    QRVN_CURL_REAL(curl_easy_setopt);
    if (!real_fn) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) result = real_fn(curl, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real_fn(curl, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real_fn(curl, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real_fn(curl, option, va_arg(args, curl_off_t));
    else
        result = real_fn(curl, option, va_arg(args, void*));
    va_end(args);
    return result;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    QRVN_CURL_REAL(curl_easy_getinfo);
    if (!real_fn) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode result = real_fn(curl, info, va_arg(args, void*));
    va_end(args);
    return result;
}

const char* curl_easy_strerror(CURLcode code) {
    QRVN_CURL_REAL(curl_easy_strerror);
    return real_fn ? real_fn(code) : "the HTTP library could not be loaded";
}

CURLcode curl_easy_pause(CURL* handle, int bitmask) {
    QRVN_CURL_REAL(curl_easy_pause);
    return real_fn ? real_fn(handle, bitmask) : CURLE_FAILED_INIT;
}

curl_slist* curl_slist_append(curl_slist* list, const char* data) {
    QRVN_CURL_REAL(curl_slist_append);
    return real_fn ? real_fn(list, data) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    QRVN_CURL_REAL(curl_slist_free_all);
    if (real_fn) real_fn(list);
}

curl_mime* curl_mime_init(CURL* easy) {
    QRVN_CURL_REAL(curl_mime_init);
    return real_fn ? real_fn(easy) : nullptr;
}

void curl_mime_free(curl_mime* mime) {
    QRVN_CURL_REAL(curl_mime_free);
    if (real_fn) real_fn(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
    QRVN_CURL_REAL(curl_mime_addpart);
    return real_fn ? real_fn(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
    QRVN_CURL_REAL(curl_mime_name);
    return real_fn ? real_fn(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filename(curl_mimepart* part, const char* filename) {
    QRVN_CURL_REAL(curl_mime_filename);
    return real_fn ? real_fn(part, filename) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_type(curl_mimepart* part, const char* mimetype) {
    QRVN_CURL_REAL(curl_mime_type);
    return real_fn ? real_fn(part, mimetype) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t datasize) {
    QRVN_CURL_REAL(curl_mime_data);
    return real_fn ? real_fn(part, data, datasize) : CURLE_FAILED_INIT;
}

CURLM* curl_multi_init() {
    QRVN_CURL_REAL(curl_multi_init);
    return real_fn ? real_fn() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi_handle) {
    QRVN_CURL_REAL(curl_multi_cleanup);
    return real_fn ? real_fn(multi_handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_add_handle(CURLM* multi_handle, CURL* curl_handle) {
    QRVN_CURL_REAL(curl_multi_add_handle);
    return real_fn ? real_fn(multi_handle, curl_handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi_handle, CURL* curl_handle) {
    QRVN_CURL_REAL(curl_multi_remove_handle);
    return real_fn ? real_fn(multi_handle, curl_handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi_handle, int* running_handles) {
    QRVN_CURL_REAL(curl_multi_perform);
    return real_fn ? real_fn(multi_handle, running_handles) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi_handle, int* msgs_in_queue) {
    QRVN_CURL_REAL(curl_multi_info_read);
    return real_fn ? real_fn(multi_handle, msgs_in_queue) : nullptr;
}

CURLMcode curl_multi_poll(CURLM* multi_handle, curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms,
                          int* ret) {
    QRVN_CURL_REAL(curl_multi_poll);
    return real_fn ? real_fn(multi_handle, extra_fds, extra_nfds, timeout_ms, ret) : CURLM_INTERNAL_ERROR;
}

}  // extern "C"
