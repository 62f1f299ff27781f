// The overlay's session files: saving the live history, the file list and
// loading a listed file, and pruning old files.
#include "app/profiler/DebugGraphManager.h"

#include "app/profiler/DebugGraphNodes.h"

#include "kite/2d/Label.h"
#include "kite/base/Director.h"
#include "kite/platform/GLView.h"
#include "kite/ui/Button.h"
#include "log/QVLog.h"

using namespace vortelune::profiler;
using kite2d::Vec2;

namespace {

constexpr int kTopZ = 100;

} // namespace

// Rows of a loaded session already came from a file, so they are not written again; an empty
// history makes no file.
std::string DebugGraphManager::SaveSession() {
    m_historyUnsaved = false;
    if (m_viewingLoaded || m_history.rowCount == 0)
        return "";
    const std::string path = Folder().Save(m_sessionName, m_history, m_history.RowsToSave());
    if (!path.empty())
        QVLogLine(INFO, "Profiler: session saved to %s", path.c_str());
    return path;
}

// Undoes MakeFileSelector. Each button is a child of the one before it, so detaching the first
// takes the whole chain off the file button before the references are released one by one.
void DebugGraphManager::CloseFileList() {
    if (!m_fileList.empty())
        Detach(m_fileList.front().button); // the rest hang from it
    for (FileListEntry& e : m_fileList) {
        // The listener captures this manager; clearing it keeps a button that is still referenced
        // elsewhere from calling back.
        if (e.button != nullptr)
            e.button->addTouchEventListener(nullptr);
        DropRetained(e.button);
    }
    m_fileList.clear();
    m_fileListOpen = false;
}

void DebugGraphManager::MakeFileSelector() {
    if (m_fileListOpen) {
        CloseFileList();
        return;
    }
    m_fileListOpen = true;
    kite2d::Node* parent = m_fileSelectButton;
    for (const std::string& path : Folder().List()) {
        FileListEntry e;
        e.path = path;
        const std::string label = SessionListLabel(path);
        e.name = SessionListName(label);
        e.button = MakeButton("profilerGroupBar.png", false);
        if (e.button != nullptr) {
            e.button->retain();
            // The button's top left corner sits on its parent's bottom left corner, so each row
            // hangs directly below the previous one: the third is a child of the second, which is
            // a child of the first.
            e.button->setAnchorPoint(Vec2(0, 1));
            e.button->setPosition(Vec2(0, 0));
            e.button->addTouchEventListener(
                [this](kite2d::Ref* sender, TouchEventType type) { ButtonTouchedCallback(sender, type); });
            Attach(e.button, MakeLabel(label, 16, Vec2(16, 6)), kTopZ);
            Attach(parent, e.button, kTopZ);
            parent = e.button;
        }
        // An entry without a button is still listed, so indexes keep matching the folder's list;
        // the next button then hangs from the last one that was made.
        m_fileList.push_back(std::move(e));
    }
}

bool DebugGraphManager::LoadSession(size_t index) {
    if (index >= m_fileList.size())
        return false;
    // Pausing and the clipboard copy come before the read, so they remain in effect even when the
    // file is refused.
    if (!m_paused)
        TogglePaused();
    const FileListEntry& e = m_fileList[index];
    if (m_services.setClipboard) {
        m_services.setClipboard(e.name);
    } else if (kite2d::GLView* view = kite2d::Director::getInstance()->getOpenGLView()) {
        view->setClipboardString(e.name);
    }
    // The file is read into a local, and the history is replaced only after Read succeeds.
    SessionFileContents contents;
    std::string why;
    if (!Folder().Read(e.path, &contents, &why)) {
        QVLogLine(ERROR, "Profiler: session file %s refused: %s", e.path.c_str(), why.c_str());
        return false;
    }
    m_history.Adopt(std::move(contents.columns), std::move(contents.stamps));
    m_viewingLoaded = true;
    m_historyUnsaved = false; // a file's rows, and the live ones are gone
    // Zero steps asks for no scrolling; the call is made to redraw the graphs from the adopted
    // rows.
    ScrollScrubHead(0);
    return true;
}

int DebugGraphManager::PruneOldSessions() { return Folder().Prune(); }

// Null means either an index past the end or an entry whose picture was missing.
kite2d::ui::Button* DebugGraphManager::FileListButton(size_t index) const {
    return index < m_fileList.size() ? m_fileList[index].button : nullptr;
}

std::string DebugGraphManager::FileListPath(size_t index) const {
    return index < m_fileList.size() ? m_fileList[index].path : "";
}
