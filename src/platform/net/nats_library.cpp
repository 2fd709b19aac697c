/*
 * Stands between the program and the nats.c shared library: the program's calls land in the extern
 * "C" functions at the end, which pass them on through a table of function pointers. Each of them
 * goes through LoadNats first, which on the first call opens the library, looks up every function
 * by name and fills the table, and on later calls only reports how that went. CallNats does this
 * for all but nats_GetLastError, and makes up a failed result when there is no library. The table
 * is written once, under a once flag, so calls may come from several threads without a lock.
 */
#include "platform/net/nats_library.h"

#include <dlfcn.h>
#include <nats/nats.h>

#include <mutex>
#include <type_traits>

// nats.c, and OpenSSL with it, is loaded the first time the program calls into it: a run
// without the station network or the results link never has them in memory. The program is
// not linked with nats.c; each function of it that the program calls is defined here and
// calls the loaded library's own. A call that is not here yet fails at link time: add it to
// the table, the binding and the definitions below.

namespace kal::platform {

// Without a slash in it, the name is searched for by the dynamic loader in its usual library
// directories. It carries the version, so another release installed under a different name is not
// picked up. The operator sees this name in the text of a failed load.
constexpr const char* kNatsLibrary = "libnats.so.3.4";

// One pointer for each nats.c function the program calls, named like the function. The type is
// taken from the declaration in nats.h, so a slot cannot drift from the header it is compiled
// with. The leading :: picks the global function and not the member of the same name, and decltype
// only looks at the type without calling or linking to anything. Every slot starts out null and
// must not be called before LoadNats has returned an empty text.
struct NatsApi {
  decltype(&::nats_GetLastError) nats_GetLastError = nullptr;
  decltype(&::jsConsumerInfo_Destroy) jsConsumerInfo_Destroy = nullptr;
  decltype(&::jsCtx_Destroy) jsCtx_Destroy = nullptr;
  decltype(&::jsMsgMetaData_Destroy) jsMsgMetaData_Destroy = nullptr;
  decltype(&::jsOptions_Init) jsOptions_Init = nullptr;
  decltype(&::jsStreamInfo_Destroy) jsStreamInfo_Destroy = nullptr;
  decltype(&::jsStreamNamesList_Destroy) jsStreamNamesList_Destroy = nullptr;
  decltype(&::jsSubOptions_Init) jsSubOptions_Init = nullptr;
  decltype(&::js_CreateKeyValue) js_CreateKeyValue = nullptr;
  decltype(&::js_GetStreamInfo) js_GetStreamInfo = nullptr;
  decltype(&::js_KeyValue) js_KeyValue = nullptr;
  decltype(&::js_StreamNames) js_StreamNames = nullptr;
  decltype(&::js_SubscribeSync) js_SubscribeSync = nullptr;
  decltype(&::kvConfig_Init) kvConfig_Init = nullptr;
  decltype(&::kvEntry_Destroy) kvEntry_Destroy = nullptr;
  decltype(&::kvEntry_Key) kvEntry_Key = nullptr;
  decltype(&::kvEntry_Operation) kvEntry_Operation = nullptr;
  decltype(&::kvEntry_Revision) kvEntry_Revision = nullptr;
  decltype(&::kvEntry_Value) kvEntry_Value = nullptr;
  decltype(&::kvEntry_ValueLen) kvEntry_ValueLen = nullptr;
  decltype(&::kvStore_Create) kvStore_Create = nullptr;
  decltype(&::kvStore_Destroy) kvStore_Destroy = nullptr;
  decltype(&::kvStore_Get) kvStore_Get = nullptr;
  decltype(&::kvStore_Update) kvStore_Update = nullptr;
  decltype(&::kvStore_WatchAll) kvStore_WatchAll = nullptr;
  decltype(&::kvWatcher_Destroy) kvWatcher_Destroy = nullptr;
  decltype(&::kvWatcher_Next) kvWatcher_Next = nullptr;
  decltype(&::natsConnection_Close) natsConnection_Close = nullptr;
  decltype(&::natsConnection_Connect) natsConnection_Connect = nullptr;
  decltype(&::natsConnection_Destroy) natsConnection_Destroy = nullptr;
  decltype(&::natsConnection_FlushTimeout) natsConnection_FlushTimeout = nullptr;
  decltype(&::natsConnection_GetLastError) natsConnection_GetLastError = nullptr;
  decltype(&::natsConnection_GetServers) natsConnection_GetServers = nullptr;
  decltype(&::natsConnection_JetStream) natsConnection_JetStream = nullptr;
  decltype(&::natsConnection_Publish) natsConnection_Publish = nullptr;
  decltype(&::natsConnection_PublishRequestString) natsConnection_PublishRequestString = nullptr;
  decltype(&::natsConnection_PublishString) natsConnection_PublishString = nullptr;
  decltype(&::natsConnection_Status) natsConnection_Status = nullptr;
  decltype(&::natsConnection_Subscribe) natsConnection_Subscribe = nullptr;
  decltype(&::natsConnection_SubscribeSync) natsConnection_SubscribeSync = nullptr;
  decltype(&::natsInbox_Create) natsInbox_Create = nullptr;
  decltype(&::natsInbox_Destroy) natsInbox_Destroy = nullptr;
  decltype(&::natsMsg_Destroy) natsMsg_Destroy = nullptr;
  decltype(&::natsMsg_GetData) natsMsg_GetData = nullptr;
  decltype(&::natsMsg_GetDataLength) natsMsg_GetDataLength = nullptr;
  decltype(&::natsMsg_GetMetaData) natsMsg_GetMetaData = nullptr;
  decltype(&::natsMsg_GetReply) natsMsg_GetReply = nullptr;
  decltype(&::natsMsg_GetSubject) natsMsg_GetSubject = nullptr;
  decltype(&::natsOptions_Create) natsOptions_Create = nullptr;
  decltype(&::natsOptions_Destroy) natsOptions_Destroy = nullptr;
  decltype(&::natsOptions_LoadCATrustedCertificates) natsOptions_LoadCATrustedCertificates =
      nullptr;
  decltype(&::natsOptions_SetAllowReconnect) natsOptions_SetAllowReconnect = nullptr;
  decltype(&::natsOptions_SetClosedCB) natsOptions_SetClosedCB = nullptr;
  decltype(&::natsOptions_SetDisconnectedCB) natsOptions_SetDisconnectedCB = nullptr;
  decltype(&::natsOptions_SetErrorHandler) natsOptions_SetErrorHandler = nullptr;
  decltype(&::natsOptions_SetExpectedHostname) natsOptions_SetExpectedHostname = nullptr;
  decltype(&::natsOptions_SetMaxPingsOut) natsOptions_SetMaxPingsOut = nullptr;
  decltype(&::natsOptions_SetMaxReconnect) natsOptions_SetMaxReconnect = nullptr;
  decltype(&::natsOptions_SetPingInterval) natsOptions_SetPingInterval = nullptr;
  decltype(&::natsOptions_SetReconnectWait) natsOptions_SetReconnectWait = nullptr;
  decltype(&::natsOptions_SetReconnectedCB) natsOptions_SetReconnectedCB = nullptr;
  decltype(&::natsOptions_SetRetryOnFailedConnect) natsOptions_SetRetryOnFailedConnect = nullptr;
  decltype(&::natsOptions_SetSecure) natsOptions_SetSecure = nullptr;
  decltype(&::natsOptions_SetServers) natsOptions_SetServers = nullptr;
  decltype(&::natsOptions_SetTimeout) natsOptions_SetTimeout = nullptr;
  decltype(&::natsOptions_SetURL) natsOptions_SetURL = nullptr;
  decltype(&::natsOptions_SetUserCredentialsFromFiles) natsOptions_SetUserCredentialsFromFiles =
      nullptr;
  decltype(&::natsOptions_SetUserInfo) natsOptions_SetUserInfo = nullptr;
  decltype(&::natsSubscription_Destroy) natsSubscription_Destroy = nullptr;
  decltype(&::natsSubscription_GetConsumerInfo) natsSubscription_GetConsumerInfo = nullptr;
  decltype(&::natsSubscription_GetDropped) natsSubscription_GetDropped = nullptr;
  decltype(&::natsSubscription_NextMsg) natsSubscription_NextMsg = nullptr;
  decltype(&::natsSubscription_SetOnCompleteCB) natsSubscription_SetOnCompleteCB = nullptr;
  decltype(&::natsSubscription_SetPendingLimits) natsSubscription_SetPendingLimits = nullptr;
  decltype(&::natsSubscription_Unsubscribe) natsSubscription_Unsubscribe = nullptr;
};

namespace {

// Filled once by LoadNats, only read after.
NatsApi& ApiTable() {
  // A local static is built at its first use, with all slots null, so it is ready even for a call
  // made while other globals are still being set up. It is handed out by reference because
  // LoadNats writes through it.
  static NatsApi api;
  return api;
}

// Looks one function up and stores it in its slot; false when the library has no such name. The
// slot gives the pointer type for the cast, which dlsym, returning a plain void pointer, cannot
// check. Nothing compares the name with the slot either: a name paired with the wrong slot
// compiles, binds and only goes wrong when it is called.
template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  // The search covers the opened library and what it depends on. Asking by this handle matters
  // because the program itself defines functions with the very same names below: a search through
  // the whole process could find those, and a call would then go round in circles.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// True only when every function was found. The chain of && stops at the first one missing: if
// natsOptions_SetServers were not there, the slots listed before it would be filled, and it and
// those after it would stay null. The order of the lines has no other meaning. A slot left out
// here would stay null while the result is still true, and the first call through it would crash.
bool BindAll(void* library, NatsApi& a) {
  return Bind(library, "nats_GetLastError", a.nats_GetLastError) &&
         Bind(library, "jsConsumerInfo_Destroy", a.jsConsumerInfo_Destroy) &&
         Bind(library, "jsCtx_Destroy", a.jsCtx_Destroy) &&
         Bind(library, "jsMsgMetaData_Destroy", a.jsMsgMetaData_Destroy) &&
         Bind(library, "jsOptions_Init", a.jsOptions_Init) &&
         Bind(library, "jsStreamInfo_Destroy", a.jsStreamInfo_Destroy) &&
         Bind(library, "jsStreamNamesList_Destroy", a.jsStreamNamesList_Destroy) &&
         Bind(library, "jsSubOptions_Init", a.jsSubOptions_Init) &&
         Bind(library, "js_CreateKeyValue", a.js_CreateKeyValue) &&
         Bind(library, "js_GetStreamInfo", a.js_GetStreamInfo) &&
         Bind(library, "js_KeyValue", a.js_KeyValue) &&
         Bind(library, "js_StreamNames", a.js_StreamNames) &&
         Bind(library, "js_SubscribeSync", a.js_SubscribeSync) &&
         Bind(library, "kvConfig_Init", a.kvConfig_Init) &&
         Bind(library, "kvEntry_Destroy", a.kvEntry_Destroy) &&
         Bind(library, "kvEntry_Key", a.kvEntry_Key) &&
         Bind(library, "kvEntry_Operation", a.kvEntry_Operation) &&
         Bind(library, "kvEntry_Revision", a.kvEntry_Revision) &&
         Bind(library, "kvEntry_Value", a.kvEntry_Value) &&
         Bind(library, "kvEntry_ValueLen", a.kvEntry_ValueLen) &&
         Bind(library, "kvStore_Create", a.kvStore_Create) &&
         Bind(library, "kvStore_Destroy", a.kvStore_Destroy) &&
         Bind(library, "kvStore_Get", a.kvStore_Get) &&
         Bind(library, "kvStore_Update", a.kvStore_Update) &&
         Bind(library, "kvStore_WatchAll", a.kvStore_WatchAll) &&
         Bind(library, "kvWatcher_Destroy", a.kvWatcher_Destroy) &&
         Bind(library, "kvWatcher_Next", a.kvWatcher_Next) &&
         Bind(library, "natsConnection_Close", a.natsConnection_Close) &&
         Bind(library, "natsConnection_Connect", a.natsConnection_Connect) &&
         Bind(library, "natsConnection_Destroy", a.natsConnection_Destroy) &&
         Bind(library, "natsConnection_FlushTimeout", a.natsConnection_FlushTimeout) &&
         Bind(library, "natsConnection_GetLastError", a.natsConnection_GetLastError) &&
         Bind(library, "natsConnection_GetServers", a.natsConnection_GetServers) &&
         Bind(library, "natsConnection_JetStream", a.natsConnection_JetStream) &&
         Bind(library, "natsConnection_Publish", a.natsConnection_Publish) &&
         Bind(library, "natsConnection_PublishRequestString",
              a.natsConnection_PublishRequestString) &&
         Bind(library, "natsConnection_PublishString", a.natsConnection_PublishString) &&
         Bind(library, "natsConnection_Status", a.natsConnection_Status) &&
         Bind(library, "natsConnection_Subscribe", a.natsConnection_Subscribe) &&
         Bind(library, "natsConnection_SubscribeSync", a.natsConnection_SubscribeSync) &&
         Bind(library, "natsInbox_Create", a.natsInbox_Create) &&
         Bind(library, "natsInbox_Destroy", a.natsInbox_Destroy) &&
         Bind(library, "natsMsg_Destroy", a.natsMsg_Destroy) &&
         Bind(library, "natsMsg_GetData", a.natsMsg_GetData) &&
         Bind(library, "natsMsg_GetDataLength", a.natsMsg_GetDataLength) &&
         Bind(library, "natsMsg_GetMetaData", a.natsMsg_GetMetaData) &&
         Bind(library, "natsMsg_GetReply", a.natsMsg_GetReply) &&
         Bind(library, "natsMsg_GetSubject", a.natsMsg_GetSubject) &&
         Bind(library, "natsOptions_Create", a.natsOptions_Create) &&
         Bind(library, "natsOptions_Destroy", a.natsOptions_Destroy) &&
         Bind(library, "natsOptions_LoadCATrustedCertificates",
              a.natsOptions_LoadCATrustedCertificates) &&
         Bind(library, "natsOptions_SetAllowReconnect", a.natsOptions_SetAllowReconnect) &&
         Bind(library, "natsOptions_SetClosedCB", a.natsOptions_SetClosedCB) &&
         Bind(library, "natsOptions_SetDisconnectedCB", a.natsOptions_SetDisconnectedCB) &&
         Bind(library, "natsOptions_SetErrorHandler", a.natsOptions_SetErrorHandler) &&
         Bind(library, "natsOptions_SetExpectedHostname", a.natsOptions_SetExpectedHostname) &&
         Bind(library, "natsOptions_SetMaxPingsOut", a.natsOptions_SetMaxPingsOut) &&
         Bind(library, "natsOptions_SetMaxReconnect", a.natsOptions_SetMaxReconnect) &&
         Bind(library, "natsOptions_SetPingInterval", a.natsOptions_SetPingInterval) &&
         Bind(library, "natsOptions_SetReconnectWait", a.natsOptions_SetReconnectWait) &&
         Bind(library, "natsOptions_SetReconnectedCB", a.natsOptions_SetReconnectedCB) &&
         Bind(library, "natsOptions_SetRetryOnFailedConnect",
              a.natsOptions_SetRetryOnFailedConnect) &&
         Bind(library, "natsOptions_SetSecure", a.natsOptions_SetSecure) &&
         Bind(library, "natsOptions_SetServers", a.natsOptions_SetServers) &&
         Bind(library, "natsOptions_SetTimeout", a.natsOptions_SetTimeout) &&
         Bind(library, "natsOptions_SetURL", a.natsOptions_SetURL) &&
         Bind(library, "natsOptions_SetUserCredentialsFromFiles",
              a.natsOptions_SetUserCredentialsFromFiles) &&
         Bind(library, "natsOptions_SetUserInfo", a.natsOptions_SetUserInfo) &&
         Bind(library, "natsSubscription_Destroy", a.natsSubscription_Destroy) &&
         Bind(library, "natsSubscription_GetConsumerInfo", a.natsSubscription_GetConsumerInfo) &&
         Bind(library, "natsSubscription_GetDropped", a.natsSubscription_GetDropped) &&
         Bind(library, "natsSubscription_NextMsg", a.natsSubscription_NextMsg) &&
         Bind(library, "natsSubscription_SetOnCompleteCB", a.natsSubscription_SetOnCompleteCB) &&
         Bind(library, "natsSubscription_SetPendingLimits", a.natsSubscription_SetPendingLimits) &&
         Bind(library, "natsSubscription_Unsubscribe", a.natsSubscription_Unsubscribe);
}

}  // namespace

// Loads the library at the first call and returns what went wrong, empty when it is ready for use.
// The outcome is final: the once flag is also spent when loading fails, so a library installed
// later is only found by the next run. Threads that come in while another one is loading wait
// until it is done, and then see the complete table and text. The returned reference points to a
// static string that is not changed any more after that.
const std::string& LoadNats() {
  static std::once_flag once;
  static std::string problem;
  // The lambda needs no capture, as the text is static. Both of its early returns count as a
  // finished call, so neither leads to a second attempt.
  std::call_once(once, [] {
    // RTLD_NOW resolves the library's own references at once: if something it needs is missing,
    // the load fails here, where it can be reported, and not in the middle of a later call.
    // RTLD_LOCAL keeps its names out of the search for other libraries. The handle is not kept and
    // the library never closed, since the pointers in the table lead into it until the program
    // ends.
    void* library = dlopen(kNatsLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      problem = std::string("CANNOT LOAD ") + kNatsLibrary;
      return;
    }
    // Bound into a local table first and copied over only when complete. After a failure the
    // shared table is therefore still all null, never half filled.
    NatsApi bound;
    if (!BindAll(library, bound)) {
      problem = "NATS LIBRARY TOO OLD";
      return;
    }
    ApiTable() = bound;
  });
  return problem;
}

// Calls the loaded library's function; without the library, what a failed call gives.
template <typename Function, typename... Args>
auto CallNats(Function NatsApi::*slot, Args... args) {
  using Result = std::invoke_result_t<Function, Args...>;
  // The slot is named by a pointer to member and read only after LoadNats, because before that it
  // is null. The arguments are passed by value; they are numbers, pointers and callbacks, so a
  // result parameter such as natsConnection** still leads to the caller's own variable.
  if (LoadNats().empty()) return (ApiTable().*slot)(args...);
  // Chosen at compile time by the result type, since the three ways of returning would not compile
  // together for one type. No branch writes to result parameters: without the library, whatever
  // the caller had in them is still there, so a pointer has to be set to null before the call or
  // left alone after a failed status.
  if constexpr (std::is_same_v<Result, natsStatus>) {
    // A status no server answer is mixed up with: ConnectLoggingIn does not try again on it, and
    // ConnectRefusal has no text for it.
    return NATS_NOT_INITIALIZED;
  } else if constexpr (std::is_void_v<Result>) {
    return;
  } else {
    // Null for a pointer, 0 for a number and the value 0 for an enum.
    return Result{};
  }
}

}  // namespace kal::platform

extern "C" {

// The pattern for all the functions that follow. The signature must be that of nats.h, which the
// compiler checks, as two C functions of one name cannot differ in their parameters. The slot must
// be the one with the function's own name, which the compiler checks only as far as the types
// differ. Returning the result of a void call is allowed in C++ and keeps all the bodies alike.
// Without the library the Destroy functions do nothing, which loses nothing, as no object can have
// been created.
void jsConsumerInfo_Destroy(jsConsumerInfo* ci) {
  return kal::platform::CallNats(&kal::platform::NatsApi::jsConsumerInfo_Destroy, ci);
}

void jsCtx_Destroy(jsCtx* js) {
  return kal::platform::CallNats(&kal::platform::NatsApi::jsCtx_Destroy, js);
}

void jsMsgMetaData_Destroy(jsMsgMetaData* meta) {
  return kal::platform::CallNats(&kal::platform::NatsApi::jsMsgMetaData_Destroy, meta);
}

// Without the library the struct is not filled with defaults but stays as it was, so the status
// has to be looked at before any field is relied on. The same holds for jsSubOptions_Init and
// kvConfig_Init.
natsStatus jsOptions_Init(jsOptions* opts) {
  return kal::platform::CallNats(&kal::platform::NatsApi::jsOptions_Init, opts);
}

void jsStreamInfo_Destroy(jsStreamInfo* si) {
  return kal::platform::CallNats(&kal::platform::NatsApi::jsStreamInfo_Destroy, si);
}

void jsStreamNamesList_Destroy(jsStreamNamesList* list) {
  return kal::platform::CallNats(&kal::platform::NatsApi::jsStreamNamesList_Destroy, list);
}

natsStatus jsSubOptions_Init(jsSubOptions* opts) {
  return kal::platform::CallNats(&kal::platform::NatsApi::jsSubOptions_Init, opts);
}

natsStatus js_CreateKeyValue(kvStore** new_kv, jsCtx* js, kvConfig* cfg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::js_CreateKeyValue, new_kv, js, cfg);
}

// Two results besides the status: the stream info and the JetStream error code. Without the
// library neither is written, so an error code is only worth reading if it was set to 0 before the
// call.
natsStatus js_GetStreamInfo(jsStreamInfo** si, jsCtx* js, const char* stream, jsOptions* opts,
                            jsErrCode* errCode) {
  return kal::platform::CallNats(&kal::platform::NatsApi::js_GetStreamInfo, si, js, stream, opts,
                                 errCode);
}

natsStatus js_KeyValue(kvStore** new_kv, jsCtx* js, const char* bucket) {
  return kal::platform::CallNats(&kal::platform::NatsApi::js_KeyValue, new_kv, js, bucket);
}

natsStatus js_StreamNames(jsStreamNamesList** list, jsCtx* js, jsOptions* opts,
                          jsErrCode* errCode) {
  return kal::platform::CallNats(&kal::platform::NatsApi::js_StreamNames, list, js, opts, errCode);
}

natsStatus js_SubscribeSync(natsSubscription** sub, jsCtx* js, const char* subject, jsOptions* opts,
                            jsSubOptions* subOpts, jsErrCode* errCode) {
  return kal::platform::CallNats(&kal::platform::NatsApi::js_SubscribeSync, sub, js, subject, opts,
                                 subOpts, errCode);
}

natsStatus kvConfig_Init(kvConfig* cfg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvConfig_Init, cfg);
}

void kvEntry_Destroy(kvEntry* e) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvEntry_Destroy, e);
}

// The text belongs to the entry and goes away with kvEntry_Destroy; a caller that needs it longer
// copies it first. Without the library it is null, which must not be made into a std::string.
const char* kvEntry_Key(kvEntry* e) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvEntry_Key, e);
}

// Without the library this is the enum's value 0, kvOp_Unknown, so it is taken neither for a put
// nor for a delete.
kvOperation kvEntry_Operation(kvEntry* e) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvEntry_Operation, e);
}

uint64_t kvEntry_Revision(kvEntry* e) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvEntry_Revision, e);
}

const void* kvEntry_Value(kvEntry* e) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvEntry_Value, e);
}

// Goes with kvEntry_Value, whose bytes have no terminator to rely on. Without the library the two
// agree on null and 0, an empty value.
int kvEntry_ValueLen(kvEntry* e) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvEntry_ValueLen, e);
}

// Stores the value only if the key is not there yet, where kvStore_Update replaces one that is. In
// both, the length counts bytes and the new revision comes back through the first parameter.
natsStatus kvStore_Create(uint64_t* rev, kvStore* kv, const char* key, const void* data, int len) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvStore_Create, rev, kv, key, data, len);
}

void kvStore_Destroy(kvStore* kv) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvStore_Destroy, kv);
}

natsStatus kvStore_Get(kvEntry** new_entry, kvStore* kv, const char* key) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvStore_Get, new_entry, kv, key);
}

// Writes only while the key's newest revision is still the one given last: with 7 it fails if
// somebody else has since written revision 8. The two 64-bit revisions are easy to confuse: the
// first parameter receives the new one, the last one states the old.
natsStatus kvStore_Update(uint64_t* rev, kvStore* kv, const char* key, const void* data, int len,
                          uint64_t last) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvStore_Update, rev, kv, key, data, len,
                                 last);
}

natsStatus kvStore_WatchAll(kvWatcher** new_watcher, kvStore* kv, kvWatchOptions* opts) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvStore_WatchAll, new_watcher, kv, opts);
}

void kvWatcher_Destroy(kvWatcher* w) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvWatcher_Destroy, w);
}

// The timeout is in milliseconds. Without the library the call returns at once instead of waiting,
// so a loop around it that counts on the timeout for its pace would spin; natsSubscription_NextMsg
// and natsConnection_FlushTimeout behave alike.
natsStatus kvWatcher_Next(kvEntry** new_entry, kvWatcher* w, int64_t timeout) {
  return kal::platform::CallNats(&kal::platform::NatsApi::kvWatcher_Next, new_entry, w, timeout);
}

// Has the same type as natsConnection_Destroy, so naming the other one's slot here would compile.
// Close ends the connection but leaves the object, which Destroy then frees; the results link
// calls them in that order.
void natsConnection_Close(natsConnection* nc) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_Close, nc);
}

// On a failed load the connection pointer is not touched. The results link sets it to null first
// and gives up on this status, as it accepts only NATS_OK and NATS_NOT_YET_CONNECTED.
natsStatus natsConnection_Connect(natsConnection** nc, natsOptions* options) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_Connect, nc, options);
}

void natsConnection_Destroy(natsConnection* nc) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_Destroy, nc);
}

natsStatus natsConnection_FlushTimeout(natsConnection* nc, int64_t timeout) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_FlushTimeout, nc, timeout);
}

natsStatus natsConnection_GetLastError(natsConnection* nc, const char** lastError) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_GetLastError, nc,
                                 lastError);
}

// Without the library neither the list nor the count is set, so there is nothing to walk through
// or to free.
natsStatus natsConnection_GetServers(natsConnection* nc, char*** servers, int* count) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_GetServers, nc, servers,
                                 count);
}

natsStatus natsConnection_JetStream(jsCtx** js, natsConnection* nc, jsOptions* opts) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_JetStream, js, nc, opts);
}

// Takes a pointer and a length, so the data may hold zero bytes and needs no terminator. The
// results link uses it this way with a std::string's data and size. natsConnection_PublishString
// stops at the first zero byte instead.
natsStatus natsConnection_Publish(natsConnection* nc, const char* subj, const void* data,
                                  int dataLen) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_Publish, nc, subj, data,
                                 dataLen);
}

// Subject, reply and text are all plain C strings in a row: swapping two of them here would
// compile and send the message to the wrong place.
natsStatus natsConnection_PublishRequestString(natsConnection* nc, const char* subj,
                                               const char* reply, const char* str) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_PublishRequestString, nc,
                                 subj, reply, str);
}

natsStatus natsConnection_PublishString(natsConnection* nc, const char* subj, const char* str) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_PublishString, nc, subj,
                                 str);
}

// Without the library this is the value 0, NATS_CONN_STATUS_DISCONNECTED. The results link, which
// publishes only when the status is connected, thus never takes a missing library for a working
// link.
natsConnStatus natsConnection_Status(natsConnection* nc) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_Status, nc);
}

// The callback is handed to the library as it is and runs on a thread of nats.c, not on the
// caller's. The closure is passed on unread, so what it points to must live until the last message
// has been delivered; natsSubscription_SetOnCompleteCB tells when that is. Without the library the
// callback is never called.
natsStatus natsConnection_Subscribe(natsSubscription** sub, natsConnection* nc, const char* subject,
                                    natsMsgHandler cb, void* cbClosure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_Subscribe, sub, nc,
                                 subject, cb, cbClosure);
}

natsStatus natsConnection_SubscribeSync(natsSubscription** sub, natsConnection* nc,
                                        const char* subject) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsConnection_SubscribeSync, sub, nc,
                                 subject);
}

natsStatus natsInbox_Create(natsInbox** newInbox) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsInbox_Create, newInbox);
}

void natsInbox_Destroy(natsInbox* inbox) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsInbox_Destroy, inbox);
}

void natsMsg_Destroy(natsMsg* msg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsMsg_Destroy, msg);
}

// Shares its type with natsMsg_GetReply and natsMsg_GetSubject, so a mixed-up slot among the three
// would go unnoticed by the compiler. The pointers lead into the message and are not to be used
// after natsMsg_Destroy.
const char* natsMsg_GetData(const natsMsg* msg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsMsg_GetData, msg);
}

int natsMsg_GetDataLength(const natsMsg* msg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsMsg_GetDataLength, msg);
}

natsStatus natsMsg_GetMetaData(jsMsgMetaData** new_meta, natsMsg* msg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsMsg_GetMetaData, new_meta, msg);
}

const char* natsMsg_GetReply(const natsMsg* msg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsMsg_GetReply, msg);
}

const char* natsMsg_GetSubject(const natsMsg* msg) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsMsg_GetSubject, msg);
}

// Usually the call that brings the library in, since a connection starts with its options. On
// failure the caller's pointer is left as it was; the results link sets it to null itself, so that
// it does not destroy options it never got.
natsStatus natsOptions_Create(natsOptions** newOpts) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_Create, newOpts);
}

void natsOptions_Destroy(natsOptions* opts) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_Destroy, opts);
}

// natsOptions_SetExpectedHostname and natsOptions_SetURL have the same type, options and one
// string, so here too only the slot's name tells them apart.
natsStatus natsOptions_LoadCATrustedCertificates(natsOptions* opts, const char* fileName) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_LoadCATrustedCertificates,
                                 opts, fileName);
}

// Same type as natsOptions_SetSecure: with the slots exchanged, asking for TLS would only allow
// reconnecting.
natsStatus natsOptions_SetAllowReconnect(natsOptions* opts, bool allow) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetAllowReconnect, opts,
                                 allow);
}

// The closed, disconnected and reconnected callbacks have one type and differ only in the slot.
// Each is stored in the options with its closure, which must live as long as a connection made
// with them can still call it.
natsStatus natsOptions_SetClosedCB(natsOptions* opts, natsConnectionHandler closedCb,
                                   void* closure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetClosedCB, opts, closedCb,
                                 closure);
}

natsStatus natsOptions_SetDisconnectedCB(natsOptions* opts, natsConnectionHandler disconnectedCb,
                                         void* closure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetDisconnectedCB, opts,
                                 disconnectedCb, closure);
}

natsStatus natsOptions_SetErrorHandler(natsOptions* opts, natsErrHandler errHandler,
                                       void* closure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetErrorHandler, opts,
                                 errHandler, closure);
}

natsStatus natsOptions_SetExpectedHostname(natsOptions* opts, const char* hostname) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetExpectedHostname, opts,
                                 hostname);
}

// Same type as natsOptions_SetMaxReconnect, with a very different meaning of the number: 2 pings
// here, -1 for no limit there.
natsStatus natsOptions_SetMaxPingsOut(natsOptions* opts, int maxPingsOut) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetMaxPingsOut, opts,
                                 maxPingsOut);
}

natsStatus natsOptions_SetMaxReconnect(natsOptions* opts, int maxReconnect) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetMaxReconnect, opts,
                                 maxReconnect);
}

// The ping interval, the reconnect wait and the connect timeout are all 64-bit milliseconds with
// one signature, so a wrong slot would quietly set another of the three.
natsStatus natsOptions_SetPingInterval(natsOptions* opts, int64_t interval) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetPingInterval, opts,
                                 interval);
}

natsStatus natsOptions_SetReconnectWait(natsOptions* opts, int64_t reconnectWait) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetReconnectWait, opts,
                                 reconnectWait);
}

natsStatus natsOptions_SetReconnectedCB(natsOptions* opts, natsConnectionHandler reconnectedCb,
                                        void* closure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetReconnectedCB, opts,
                                 reconnectedCb, closure);
}

// With a callback given, a failed first connection comes back as NATS_NOT_YET_CONNECTED and goes
// on in the background, which the results link counts as a connection.
natsStatus natsOptions_SetRetryOnFailedConnect(natsOptions* opts, bool retry,
                                               natsConnectionHandler connectedCb, void* closure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetRetryOnFailedConnect, opts,
                                 retry, connectedCb, closure);
}

natsStatus natsOptions_SetSecure(natsOptions* opts, bool secure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetSecure, opts, secure);
}

natsStatus natsOptions_SetServers(natsOptions* opts, const char** servers, int serversCount) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetServers, opts, servers,
                                 serversCount);
}

natsStatus natsOptions_SetTimeout(natsOptions* opts, int64_t timeout) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetTimeout, opts, timeout);
}

natsStatus natsOptions_SetURL(natsOptions* opts, const char* url) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetURL, opts, url);
}

// The seed file may be null, as in ApplyAccess, when the first file holds both the user's token
// and the seed.
natsStatus natsOptions_SetUserCredentialsFromFiles(natsOptions* opts, const char* userOrChainedFile,
                                                   const char* seedFile) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetUserCredentialsFromFiles,
                                 opts, userOrChainedFile, seedFile);
}

natsStatus natsOptions_SetUserInfo(natsOptions* opts, const char* user, const char* password) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsOptions_SetUserInfo, opts, user,
                                 password);
}

void natsSubscription_Destroy(natsSubscription* sub) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsSubscription_Destroy, sub);
}

natsStatus natsSubscription_GetConsumerInfo(jsConsumerInfo** ci, natsSubscription* sub,
                                            jsOptions* opts, jsErrCode* errCode) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsSubscription_GetConsumerInfo, ci, sub,
                                 opts, errCode);
}

natsStatus natsSubscription_GetDropped(natsSubscription* sub, int64_t* msgs) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsSubscription_GetDropped, sub, msgs);
}

// The message is the caller's to destroy, but only after NATS_OK; on a timeout or without the
// library there is none.
natsStatus natsSubscription_NextMsg(natsMsg** nextMsg, natsSubscription* sub, int64_t timeout) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsSubscription_NextMsg, nextMsg, sub,
                                 timeout);
}

natsStatus natsSubscription_SetOnCompleteCB(natsSubscription* sub, natsOnCompleteCB cb,
                                            void* closure) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsSubscription_SetOnCompleteCB, sub, cb,
                                 closure);
}

// Two ints in a row, messages before bytes: exchanging them would still compile.
natsStatus natsSubscription_SetPendingLimits(natsSubscription* sub, int msgLimit, int bytesLimit) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsSubscription_SetPendingLimits, sub,
                                 msgLimit, bytesLimit);
}

natsStatus natsSubscription_Unsubscribe(natsSubscription* sub) {
  return kal::platform::CallNats(&kal::platform::NatsApi::natsSubscription_Unsubscribe, sub);
}

// Without the library, its last error is why it is missing.
const char* nats_GetLastError(natsStatus* status) {
  // Does not use CallNats, which would return null here and lose the reason. A caller that asks
  // after a failed call gets the text of LoadNats instead, for example CANNOT LOAD libnats.so.3.4.
  const std::string& problem = kal::platform::LoadNats();
  if (problem.empty()) return kal::platform::ApiTable().nats_GetLastError(status);
  // The caller may pass null when it only wants the text.
  if (status != nullptr) *status = NATS_NOT_INITIALIZED;
  // Points into the static string, so it stays valid after the return and is not the caller's to
  // free.
  return problem.c_str();
}

}  // extern "C"
