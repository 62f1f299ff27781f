#include "kite/platform/linux/WebKitViewWrapper.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kite/base/Log.h"
#include "kite/platform/linux/GtkMainLoop.h"

namespace kite2d {
namespace platform {

namespace {

const char* const kHandlerName = "vortelune";
// The handler lives in a script world of its own, out of every page's reach.
// Only the top frame gets a way to it: a stand-in handler in the page's
// world posts the body to its own window, and the bridge world (top frame
// only) passes on what the top window posted to itself, so a sub-frame
// (which has no stand-in, and whose posts have another source) reaches
// nothing.
const char* const kBridgeWorld = "vortelune-bridge";
const char* const kPageStandIn =
    "(function() {"
    "  var handler = { postMessage: function(body) {"
    "    window.postMessage({ __vorteluneBridge: true, body: body }, '*'); } };"
    "  var webkit = window.webkit || {};"
    "  var handlers = webkit.messageHandlers || {};"
    "  try { Object.defineProperty(handlers, 'vortelune', { value: handler }); } catch (e) {}"
    "  try { if (!webkit.messageHandlers) Object.defineProperty(webkit, 'messageHandlers', { value: handlers }); } "
    "catch (e) {}"
    "  try { if (!window.webkit) Object.defineProperty(window, 'webkit', { value: webkit }); } catch (e) {}"
    "})();";
const char* const kBridgeRelay =
    "window.addEventListener('message', function(event) {"
    "  if (event.source !== window || !event.data || event.data.__vorteluneBridge !== true) return;"
    "  event.stopImmediatePropagation();"
    "  window.webkit.messageHandlers.vortelune.postMessage(event.data.body);"
    "}, true);";
// WebKitGTK's navigation decisions and load signals name no frame, so what
// a frame may do is settled by a policy WebKit applies to every document of
// the view, the top one and each frame's, from its first byte, as if the
// server had sent it (the view's construct-only default policy; a page can
// add to it, never take from it):
//  - object-src 'none': no object or embed loads anything, so none can load
//    an interface-scheme address, directly or through a redirect;
//  - frame-src: frames show only web, file and local addresses; a frame's
//    own navigations (links, location, forms, refresh, redirects) fall
//    under the policy of the document holding it, nested frames included;
//  - sandbox without allow-top-navigation: a document may navigate itself
//    (so the top document's links and location changes reach the decision
//    as before), but no frame may navigate the top one, with or without a
//    click. A frame's link to "_top" becomes a new-window request, which is
//    refused for the scheme. With allow-same-origin the top document keeps
//    its origin, cookies and storage; downloads are not allowed.
// So every interface-scheme navigation of the whole view that reaches the
// decision was started by the top document itself.
const char* const kDocumentPolicy = "object-src 'none'; "
                                    "frame-src http: https: file: data: blob: about:; "
                                    "sandbox allow-forms allow-modals allow-pointer-lock allow-popups "
                                    "allow-popups-to-escape-sandbox allow-same-origin allow-scripts "
                                    "allow-storage-access-by-user-activation";
// Refusals by that policy are reported to the bridge world of the document
// that refused, which only logs them.
const char* const kRefusedHandlerName = "vortelune-refused";
const char* const kRefusalReporter = "document.addEventListener('securitypolicyviolation', function(event) {"
                                     "  var directive = event.effectiveDirective;"
                                     "  if (directive === 'frame-src' || directive === 'object-src')"
                                     "    window.webkit.messageHandlers['vortelune-refused'].postMessage(directive);"
                                     "}, true);";
const char* const kContextMenuBlocker =
    "document.getElementsByTagName('body')[0].setAttribute('oncontextmenu', 'event.preventDefault();');";
const char* const kPlatformMessage = "{\"type\":\"setPlatform\",\"platformType\":\"OSX\"}";

// scheme://host[:port] of an absolute URL, lower-case scheme; "" when the
// text has no scheme. file: pages all share "file://".
std::string originOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme = url.substr(0, colon);
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "file")
        return "file://";
    if (url.compare(colon, 3, "://") != 0)
        return scheme + ":";
    const auto hostStart = colon + 3;
    auto hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos)
        hostEnd = url.size();
    std::string host = url.substr(hostStart, hostEnd - hostStart);
    const auto at = host.rfind('@');
    if (at != std::string::npos)
        host = host.substr(at + 1);
    for (auto& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme + "://" + host;
}

std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    return colon == std::string::npos ? std::string() : url.substr(0, colon);
}

} // namespace

struct WebKitViewWrapper::State {
    WebKitViewWrapper* owner = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    WebKitWebContext* context = nullptr; // the view's, for its downloads
    std::string trustedOrigin;
    bool trustFiles = false;
    // The address of the document in the main frame: set when a load
    // commits, so a load still on its way (the view's own address changes
    // as it starts) gives nothing to the document that is still there.
    std::string documentUri;
    // The navigation loadUrl started: the address given, the one WebKit made
    // of it (until a load commits), whether the main frame's load now
    // running is that one (a load the page starts instead is not), and the
    // address it committed at after the server's redirects, whose origin is
    // trusted as the loaded address's own.
    std::string loadedUrl;
    std::string appLoadUri;
    bool appLoadRunning = false;
    std::string landedUri;
    bool loadFailed = false;
    // WebKit shows its error page for a failed load as a load of its own
    // under the failing address; it is not the application's page.
    std::string errorPageUri;
    bool inErrorPage = false;
    // While the view does not have the focus, its X windows select no key
    // events, so X passes the keys under the pointer on to the parent (the
    // game window); what they selected is kept here to be restored.
    struct KeySelection {
        long core = 0;
        std::vector<int> devices;
        std::vector<std::vector<unsigned char>> masks;
    };
    std::map<unsigned long, KeySelection> withheldKeys;
    // A clean load gives up when it has not finished in time: the GLib
    // source of that limit, and whether it fired (its cancel is a failure).
    guint loadTimer = 0;
    bool loadTimedOut = false;

    // For refusal lines: an origin names no user and holds no token.
    std::string mainFrameOrigin() const {
        const std::string origin = originOf(documentUri);
        return origin.empty() ? std::string("(none)") : origin;
    }

    bool mainFrameTrusted() const {
        const std::string origin = originOf(documentUri);
        if (origin.empty())
            return false;
        if (trustFiles && origin == "file://")
            return true;
        return origin == trustedOrigin || (!landedUri.empty() && origin == originOf(landedUri));
    }

    // A load of the application's with a new trusted origin: what an
    // earlier loadUrl asked for and where it landed no longer count.
    void trustOrigin(const std::string& origin) {
        trustedOrigin = origin;
        loadedUrl.clear();
        appLoadUri.clear();
        appLoadRunning = false;
        landedUri.clear();
    }
};

bool ensureGtkForWebView() { return ensureGtk(); }

void pumpWebViewEvents(int maxIterations) { pumpGtkEvents(maxIterations); }

namespace {

void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* state = static_cast<WebKitViewWrapper::State*>(data);
    if (!state->mainFrameTrusted()) {
        QVLogLine(ERROR, "WebView: a script message from an untrusted page was dropped (origin '%s')",
                  state->mainFrameOrigin().c_str());
        return;
    }
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) {
        log("WebView: a script message whose body is not a string was dropped");
        return;
    }
    char* text = jsc_value_to_string(value);
    std::string body = text ? text : "";
    g_free(text);
    state->owner->callbackSource = {state->documentUri, true};
    auto callback = state->owner->onJsCallback;
    if (callback)
        callback(body);
}

void onFrameRefused(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    // Only the directive's name, and only the two the reporter sends.
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    const std::string directive = text ? text : "";
    g_free(text);
    log("WebView: a frame navigation or an object load outside the web (an interface-scheme call?) was refused (%s)",
        directive == "object-src" ? "object-src" : "frame-src");
}

// A response that is to be saved rather than shown.
bool isAttachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    char* disposition = nullptr;
    if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr))
        return false;
    const bool attachment = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    return attachment;
}

// Hands a failed load of the main frame to didFailLoading with its reason.
// The callback may destroy the wrapper: nothing of it is touched after.
void reportLoadFailure(WebKitViewWrapper::State* state, const std::string& url,
                       const WebKitViewWrapper::LoadFailure& failure) {
    state->owner->loadFailure = failure;
    auto callback = state->owner->didFailLoading;
    if (callback)
        callback(url);
}

// Responses the view cannot show (a type it has no viewer for, or one the
// server marks to be saved) are ignored, in every frame: nothing is
// downloaded. For the load loadUrl started, such an answer or an HTTP
// error status in the main frame is that load's failure.
gboolean decideResponse(WebKitViewWrapper::State* state, WebKitResponsePolicyDecision* decision) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    const bool attachment = isAttachment(response);
    const bool showable = !attachment && webkit_response_policy_decision_is_mime_type_supported(decision);
    const unsigned status = webkit_uri_response_get_status_code(response);
    const bool startPage =
        state->appLoadRunning && webkit_response_policy_decision_is_main_frame_main_resource(decision);
    if (showable && !(startPage && status >= 400)) {
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    const char* type = webkit_uri_response_get_mime_type(response);
    const std::string what =
        attachment ? std::string("an attachment") : std::string("of type ") + (type && *type ? type : "(none)");
    if (!showable)
        log("WebView: a response the view cannot show (%s) was ignored", what.c_str());
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    if (!startPage)
        return TRUE;
    // WebKit reports the ignored load as interrupted by policy, which is no
    // failure of its own; this is the one reported.
    const char* uri = webkit_uri_response_get_uri(response);
    state->appLoadRunning = false;
    state->loadFailed = true;
    WebKitViewWrapper::LoadFailure failure;
    if (showable)
        failure.httpStatus = status;
    else
        failure.message = "the answer is " + what + ", which the view cannot show";
    reportLoadFailure(state, uri ? uri : "", failure);
    return TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* state = static_cast<WebKitViewWrapper::State*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return decideResponse(state, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string url = uri ? uri : "";
    const std::string& scheme = state->owner->javascriptInterfaceScheme();
    if (scheme.empty() || schemeOf(url) != scheme) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // New-window requests come from whatever frame named a target (a
    // frame's "_top" link among them, see kDocumentPolicy): refused.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        QVLogLine(ERROR, "WebView: an interface-scheme navigation that opens a window was dropped (origin '%s')",
                  state->mainFrameOrigin().c_str());
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (!state->mainFrameTrusted()) {
        QVLogLine(ERROR, "WebView: an interface-scheme navigation from an untrusted page was dropped (origin '%s')",
                  state->mainFrameOrigin().c_str());
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // No frame can load or navigate to the scheme, nor navigate the top
    // document (kDocumentPolicy): the top document started this one.
    g_object_ref(decision);
    state->owner->callbackSource = {state->documentUri, true};
    auto callback = state->owner->onJsCallback;
    if (callback)
        callback(url);
    // Cancelled only after the callback returned, so the page never navigates.
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
    return TRUE;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* state = static_cast<WebKitViewWrapper::State*>(data);
    if (webkit_download_get_web_view(download) != state->view)
        return;
    // Nothing of a page's is saved: cancelled before a destination exists.
    log("WebView: a download was cancelled");
    webkit_download_cancel(download);
}

unsigned g_cleanLoadTimeoutMs = 60000;

void stopLoadTimer(WebKitViewWrapper::State* state) {
    if (state->loadTimer != 0)
        g_source_remove(state->loadTimer);
    state->loadTimer = 0;
}

gboolean onLoadTimeout(gpointer data) {
    auto* state = static_cast<WebKitViewWrapper::State*>(data);
    state->loadTimer = 0;
    if (state->view && webkit_web_view_is_loading(state->view)) {
        log("WebView: a page load gave up after %u ms", g_cleanLoadTimeoutMs);
        state->loadTimedOut = true;
        webkit_web_view_stop_loading(state->view);
    }
    return G_SOURCE_REMOVE;
}

bool isWebAddress(const std::string& url) {
    const std::string origin = originOf(url);
    return origin.compare(0, 7, "http://") == 0 || origin.compare(0, 8, "https://") == 0;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<WebKitViewWrapper::State*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_STARTED) {
        state->loadFailed = false;
        state->inErrorPage = !state->errorPageUri.empty() && uri && state->errorPageUri == uri;
        state->errorPageUri.clear();
        // A load the page starts in place of loadUrl's is another one; one
        // to the very address loadUrl asked for lands where that would.
        state->appLoadRunning = !state->inErrorPage && !state->appLoadUri.empty() && uri && state->appLoadUri == uri;
        return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        state->documentUri = uri ? uri : "";
        if (!state->appLoadRunning)
            return;
        state->appLoadRunning = false;
        const std::string asked = state->appLoadUri;
        state->appLoadUri.clear();
        if (isWebAddress(state->documentUri)) {
            state->landedUri = state->documentUri;
            return;
        }
        // A web address WebKit will not load at all (a port it refuses)
        // gives no failure: it commits an empty page in its place.
        if (isWebAddress(asked) && state->documentUri.compare(0, 6, "about:") == 0) {
            state->loadFailed = true;
            WebKitViewWrapper::LoadFailure failure;
            failure.message = "WebKit refused the address and showed an empty page (a port or address it blocks)";
            log("WebView: a page failed to load (%s)", failure.message.c_str());
            reportLoadFailure(state, asked, failure);
        }
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    // A cancelled older load finishes after the newer one began: the
    // limit is the newer one's until nothing loads any more.
    if (!webkit_web_view_is_loading(view))
        stopLoadTimer(state);
    if (state->loadFailed || state->inErrorPage)
        return; // reported as a failure already
    webkit_web_view_evaluate_javascript(view, kContextMenuBlocker, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    state->owner->callPageFunction("messageFromNative", kPlatformMessage);
    std::string url = uri ? uri : "";
    auto callback = state->owner->didFinishLoading;
    if (callback)
        callback(url);
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error, gpointer data) {
    auto* state = static_cast<WebKitViewWrapper::State*>(data);
    state->loadFailed = true;
    state->appLoadRunning = false;
    const bool timedOut = state->loadTimedOut;
    state->loadTimedOut = false;
    // Loads WebKit cancelled itself (a policy decision, a newer load) are
    // not failures; the cancel of a load that ran out of time is.
    if (!timedOut &&
        (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)))
        return FALSE;
    WebKitViewWrapper::LoadFailure failure;
    if (timedOut) {
        failure.message = "no answer within " + std::to_string(g_cleanLoadTimeoutMs) + " ms";
    } else if (error) {
        failure.domain = g_quark_to_string(error->domain);
        failure.code = error->code;
        failure.message = error->message ? error->message : "";
    } else {
        failure.message = "unknown error";
    }
    log("WebView: a page failed to load (%s)", failure.message.c_str());
    const std::string url = failingUri ? failingUri : "";
    if (state->owner->didFailLoading) {
        // The application shows a page of its own: WebKit's stock error
        // page, loaded after this handler, would cancel it.
        reportLoadFailure(state, url, failure);
        return TRUE;
    }
    state->errorPageUri = url;
    return FALSE;
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE; // no menu, also where the page's body does not block it
}

// Ends in .jpg, .jpeg or .png, in any case.
bool isPictureFileName(const char* path) {
    std::string name = path;
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "jpg" || extension == "jpeg" || extension == "png";
}

gboolean onFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWidget* dialog = gtk_file_chooser_dialog_new("Open", GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                                    GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
    GtkFileFilter* filter = gtk_file_filter_new();
    for (const char* pattern : {"*.jpg", "*.png", "*.jpeg", "*.JPG", "*.PNG", "*.JPEG"})
        gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), filter);
    g_object_ref(request);
    // Modal and nested: this is the one place that runs its own loop, since
    // the page waits for the choice; the frame pump skips while it runs.
    gint response;
    {
        GtkPumpSuspension suspended;
        response = gtk_dialog_run(GTK_DIALOG(dialog));
    }
    char* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
    // The filter only narrows what is listed; a typed name can be anything.
    if (file && !isPictureFileName(file)) {
        log("WebView: a chosen file that is not a jpg, jpeg or png picture was refused");
        g_free(file);
        file = nullptr;
    }
    if (file) {
        const gchar* files[] = {file, nullptr};
        webkit_file_chooser_request_select_files(request, files);
        g_free(file);
    } else {
        webkit_file_chooser_request_cancel(request);
    }
    gtk_widget_destroy(dialog);
    g_object_unref(request);
    return TRUE;
}

// WebKit keeps the pages' site data (local storage, IndexedDB, cookies'
// and HSTS databases) and its caches under <XDG data home>/<program name>
// and <XDG cache home>/<program name>, making them with the process's umask
// (folders 0755, files 0644): readable by every user of the machine. They
// are made, or brought to, 0700 before a view exists, so what WebKit writes
// in them is this user's alone.
void keepSiteDataPrivate() {
    const char* program = g_get_prgname();
    if (!program || !*program || std::strchr(program, '/'))
        return;
    for (const char* base : {g_get_user_data_dir(), g_get_user_cache_dir()}) {
        if (!base || base[0] != '/')
            continue;
        gchar* folder = g_build_filename(base, program, nullptr);
        struct stat st;
        if (g_mkdir_with_parents(folder, 0700) != 0) {
            log("WebView: the site data folder could not be made (%s)", std::strerror(errno));
        } else if (lstat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
            log("WebView: the site data folder is not a folder of this user; it is left as it is");
        } else if ((st.st_mode & 077) != 0 && chmod(folder, 0700) != 0) {
            log("WebView: the site data folder could not be made private (%s)", std::strerror(errno));
        }
        g_free(folder);
    }
}

} // namespace

WebKitViewWrapper::WebKitViewWrapper() : _state(new State) { _state->owner = this; }

void WebKitViewWrapper::setCleanLoadTimeoutMs(unsigned milliseconds) { g_cleanLoadTimeoutMs = milliseconds; }

WebKitViewWrapper::~WebKitViewWrapper() {
    stopLoadTimer(_state.get());
    if (!_state->window)
        return;
    g_signal_handlers_disconnect_by_data(_state->view, _state.get());
    g_signal_handlers_disconnect_by_data(_state->content, _state.get());
    g_signal_handlers_disconnect_by_data(_state->context, _state.get());
    webkit_user_content_manager_unregister_script_message_handler_in_world(_state->content, kHandlerName, kBridgeWorld);
    webkit_user_content_manager_unregister_script_message_handler_in_world(_state->content, kRefusedHandlerName,
                                                                           kBridgeWorld);
    webkit_user_content_manager_remove_all_scripts(_state->content);
    gtk_widget_destroy(_state->window); // also destroys the view it holds
    _state->window = nullptr;
    _view = nullptr;
}

bool WebKitViewWrapper::setupWebView() {
    if (_view)
        return true;
    if (!ensureGtkForWebView())
        return false;
    auto* state = _state.get();
    state->window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_decorated(GTK_WINDOW(state->window), FALSE);
    // Transparent where the X server has an ARGB visual.
    GdkScreen* screen = gtk_widget_get_screen(state->window);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen))
        gtk_widget_set_visual(state->window, rgba);
    gtk_widget_set_app_paintable(state->window, TRUE);

    // Before WebKit first touches its folders (it makes them as it needs them).
    keepSiteDataPrivate();
    state->content = webkit_user_content_manager_new();
    state->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", state->content,
                                               "default-content-security-policy", kDocumentPolicy, nullptr));
    g_object_unref(state->content); // the view holds it
    state->context = webkit_web_view_get_context(state->view);
    WebKitSettings* settings = webkit_web_view_get_settings(state->view);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(state->view, &clear);

    g_signal_connect(state->content, "script-message-received::vortelune", G_CALLBACK(onScriptMessage), state);
    webkit_user_content_manager_register_script_message_handler_in_world(state->content, kHandlerName, kBridgeWorld);
    g_signal_connect(state->content, "script-message-received::vortelune-refused", G_CALLBACK(onFrameRefused), state);
    webkit_user_content_manager_register_script_message_handler_in_world(state->content, kRefusedHandlerName,
                                                                         kBridgeWorld);
    WebKitUserScript* standIn = webkit_user_script_new(kPageStandIn, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    WebKitUserScript* relay =
        webkit_user_script_new_for_world(kBridgeRelay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    WebKitUserScript* refusals =
        webkit_user_script_new_for_world(kRefusalReporter, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(state->content, standIn);
    webkit_user_content_manager_add_script(state->content, relay);
    webkit_user_content_manager_add_script(state->content, refusals);
    webkit_user_script_unref(standIn);
    webkit_user_script_unref(relay);
    webkit_user_script_unref(refusals);
    g_signal_connect(state->context, "download-started", G_CALLBACK(onDownloadStarted), state);
    g_signal_connect(state->view, "decide-policy", G_CALLBACK(onDecidePolicy), state);
    g_signal_connect(state->view, "load-changed", G_CALLBACK(onLoadChanged), state);
    g_signal_connect(state->view, "load-failed", G_CALLBACK(onLoadFailed), state);
    g_signal_connect(state->view, "context-menu", G_CALLBACK(onContextMenu), state);
    g_signal_connect(state->view, "run-file-chooser", G_CALLBACK(onFileChooser), state);

    gtk_container_add(GTK_CONTAINER(state->window), GTK_WIDGET(state->view));
    _view = state->view;
    if (_frame[2] > 0 && _frame[3] > 0) {
        gtk_window_move(GTK_WINDOW(state->window), _frame[0], _frame[1]);
        gtk_window_resize(GTK_WINDOW(state->window), _frame[2], _frame[3]);
    }
    gtk_widget_show_all(state->window);
    if (_parentWindow != 0) {
        GdkWindow* gdkWindow = gtk_widget_get_window(state->window);
        Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(gdkWindow));
        XReparentWindow(display, gdk_x11_window_get_xid(gdkWindow), _parentWindow, _frame[0] > 0 ? _frame[0] : 0,
                        _frame[1] > 0 ? _frame[1] : 0);
        XFlush(display);
    }
    return true;
}

void WebKitViewWrapper::setJavascriptInterfaceScheme(const std::string& scheme) { _scheme = scheme; }

const std::string& WebKitViewWrapper::loadedUrl() const { return _state->loadedUrl; }

const std::string& WebKitViewWrapper::landedUrl() const { return _state->landedUri; }

void WebKitViewWrapper::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                                 const std::string& baseURL) {
    if (!setupWebView())
        return;
    _state->trustOrigin(originOf(baseURL));
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    _state->errorPageUri.clear();
    webkit_web_view_load_bytes(_state->view, bytes, mimeType.c_str(), encoding.c_str(),
                               baseURL.empty() ? nullptr : baseURL.c_str());
    stopLoadTimer(_state.get());
    _state->loadTimedOut = false;
    g_bytes_unref(bytes);
}

void WebKitViewWrapper::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (!setupWebView())
        return;
    _state->trustOrigin(originOf(baseURL));
    _state->errorPageUri.clear();
    webkit_web_view_load_html(_state->view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
    stopLoadTimer(_state.get());
    _state->loadTimedOut = false;
}

void WebKitViewWrapper::loadUrl(const std::string& url, bool cleanCachedData) {
    if (!setupWebView())
        return;
    _state->trustOrigin(originOf(url));
    _state->loadedUrl = url;
    if (cleanCachedData)
        webkit_web_context_clear_cache(_state->context);
    _state->errorPageUri.clear();
    webkit_web_view_load_uri(_state->view, url.c_str());
    // The view names the load's address at once, as WebKit wrote it.
    const char* asked = webkit_web_view_get_uri(_state->view);
    _state->appLoadUri = asked ? asked : "";
    // After the load began: the newer load's cancel of the older is no time-out.
    stopLoadTimer(_state.get());
    _state->loadTimedOut = false;
    if (cleanCachedData)
        _state->loadTimer = g_timeout_add(g_cleanLoadTimeoutMs, onLoadTimeout, _state.get());
}

void WebKitViewWrapper::loadFile(const std::string& path) {
    if (!setupWebView())
        return;
    _state->trustFiles = true;
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) {
        log("WebView: no file URL for a page path");
        return;
    }
    _state->errorPageUri.clear();
    webkit_web_view_load_uri(_state->view, uri);
    g_free(uri);
    stopLoadTimer(_state.get());
    _state->loadTimedOut = false;
}

void WebKitViewWrapper::evaluateJS(const std::string& js) {
    if (!setupWebView())
        return;
    webkit_web_view_evaluate_javascript(_state->view, js.c_str(), static_cast<gssize>(js.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void WebKitViewWrapper::callPageFunction(const std::string& function, const std::string& argument) {
    if (!setupWebView())
        return;
    // The function is looked up by name on the page's window; the text is a
    // script value. A page without the function ignores the call.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(function.c_str()));
    g_variant_builder_add(&builder, "{sv}", "text", g_variant_new_string(argument.c_str()));
    static const char body[] = "if (typeof window[name] === 'function') window[name](text);";
    webkit_web_view_call_async_javascript_function(_state->view, body, -1, g_variant_builder_end(&builder), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

namespace {

// The window and every X window below it.
void collectWindows(Display* display, Window window, std::vector<Window>* out) {
    out->push_back(window);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        collectWindows(display, children[i], out);
    if (children)
        XFree(children);
}

} // namespace

void WebKitViewWrapper::withholdKeys(bool withhold) {
    GdkWindow* gdkWindow = gtk_widget_get_window(_state->window);
    if (!gdkWindow)
        return;
    GdkDisplay* gdkDisplay = gdk_window_get_display(gdkWindow);
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    auto& withheld = _state->withheldKeys;
    gdk_x11_display_error_trap_push(gdkDisplay);
    if (!withhold) {
        for (auto& [window, selection] : withheld) {
            XSelectInput(display, window, selection.core);
            std::vector<XIEventMask> masks(selection.devices.size());
            for (size_t i = 0; i < masks.size(); ++i) {
                masks[i].deviceid = selection.devices[i];
                masks[i].mask_len = static_cast<int>(selection.masks[i].size());
                masks[i].mask = selection.masks[i].data();
            }
            if (!masks.empty())
                XISelectEvents(display, window, masks.data(), static_cast<int>(masks.size()));
        }
        withheld.clear();
    } else if (withheld.empty()) {
        std::vector<Window> windows;
        collectWindows(display, gdk_x11_window_get_xid(gdkWindow), &windows);
        for (Window window : windows) {
            WebKitViewWrapper::State::KeySelection selection;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) == 0)
                continue;
            selection.core = attributes.your_event_mask;
            XSelectInput(display, window, selection.core & ~(KeyPressMask | KeyReleaseMask));
            int count = 0;
            XIEventMask* masks = XIGetSelectedEvents(display, window, &count);
            std::vector<XIEventMask> stripped;
            std::vector<std::vector<unsigned char>> strippedBits;
            for (int i = 0; masks && i < count; ++i) {
                selection.devices.push_back(masks[i].deviceid);
                selection.masks.emplace_back(masks[i].mask, masks[i].mask + masks[i].mask_len);
                std::vector<unsigned char> bits(masks[i].mask, masks[i].mask + masks[i].mask_len);
                for (int event : {XI_KeyPress, XI_KeyRelease})
                    if (event / 8 < static_cast<int>(bits.size()))
                        XIClearMask(bits.data(), event);
                strippedBits.push_back(std::move(bits));
            }
            for (size_t i = 0; i < strippedBits.size(); ++i) {
                XIEventMask mask;
                mask.deviceid = selection.devices[i];
                mask.mask_len = static_cast<int>(strippedBits[i].size());
                mask.mask = strippedBits[i].data();
                stripped.push_back(mask);
            }
            if (!stripped.empty())
                XISelectEvents(display, window, stripped.data(), static_cast<int>(stripped.size()));
            if (masks)
                XFree(masks);
            withheld[window] = std::move(selection);
        }
    }
    XFlush(display);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
}

void WebKitViewWrapper::setFocus(bool focus) {
    if (!_view)
        return;
    GdkWindow* gdkWindow = gtk_widget_get_window(_state->window);
    GdkDisplay* gdkDisplay = gdk_window_get_display(gdkWindow);
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    // X refuses the focus (BadMatch) to a window that is not viewable, as
    // while the application window is minimised; GDK would end the process
    // on that error.
    gdk_x11_display_error_trap_push(gdkDisplay);
    if (focus) {
        withholdKeys(false);
        gtk_widget_grab_focus(GTK_WIDGET(_state->view));
        XSetInputFocus(display, gdk_x11_window_get_xid(gdkWindow), RevertToParent, CurrentTime);
    } else if (_parentWindow != 0) {
        // X gives keys to the focus window's descendant under the pointer:
        // the page covers the whole game window, so it must also stop
        // taking them.
        withholdKeys(true);
        XSetInputFocus(display, _parentWindow, RevertToParent, CurrentTime);
    }
    XFlush(display);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
}

void WebKitViewWrapper::setVisible(bool visible) {
    if (!_view)
        return;
    if (visible)
        gtk_widget_show(_state->window);
    else
        gtk_widget_hide(_state->window);
}

bool WebKitViewWrapper::isShown() const { return _view && gtk_widget_get_visible(_state->window); }

unsigned long WebKitViewWrapper::nativeWindow() const {
    if (!_view)
        return 0;
    GdkWindow* gdkWindow = gtk_widget_get_window(_state->window);
    return gdkWindow ? gdk_x11_window_get_xid(gdkWindow) : 0;
}

void WebKitViewWrapper::setFrame(int x, int y, int width, int height) {
    if (!setupWebView())
        return;
    if (_frame[0] == x && _frame[1] == y && _frame[2] == width && _frame[3] == height)
        return;
    _frame[0] = x;
    _frame[1] = y;
    _frame[2] = width;
    _frame[3] = height;
    gtk_window_move(GTK_WINDOW(_state->window), x, y);
    gtk_window_resize(GTK_WINDOW(_state->window), width > 0 ? width : 1, height > 0 ? height : 1);
    gtk_widget_set_size_request(GTK_WIDGET(_state->view), width > 0 ? width : 1, height > 0 ? height : 1);
}

} // namespace platform
} // namespace kite2d
