#pragma once
// The profiler overlay: per presented frame, the step timings and the
// engine client's connection statistics as small scrolling bar graphs over
// the game picture, kept in a history of 1800 steps that the user can pause,
// scrub through and save; an older stacked-bar view of the step timings (the
// legacy view); and session files of past histories to list and reload.
//
// The main scene owns one as a member: Setup when a session asks for it or
// on the debug toggle, Update after every buffer swap (through an engine
// source, so the engine client is read under the scene's "Native" read
// scope), OnTouch with the pointer input, OnResize with the view's sizes,
// SetSessionName and Destroy when the game session stops, PruneOldSessions
// when a game view is created. Before Setup (and after Destroy) Update,
// OnTouch, OnResize and ToggleVisibility do nothing.
//
// Pictures: "profilerTitleBar.png", "profilerGroupBar.png",
// "profilerEntryBar.png", the toolbar button images, "profilerScrubber.png",
// "profilerDesktop.png" and "graphkey.png" through the engine's file search
// paths; labels in "fonts/RobotoMono-Regular.ttf". A missing picture or font
// is logged and that piece is left out.
//
// Kite thread only (the engine's main thread).

#include "app/profiler/ProfilerHistory.h"
#include "app/profiler/ProfilerSessionFolder.h"

#include "kite/math/Size.h"
#include "kite/ui/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CQVEngineClient;
class OSATimeProvider;

namespace kite2d {
class Event;
class Label;
class Node;
class Ref;
class Sprite;
class Texture2D;
class Touch;
namespace ui {
class Button;
}
} // namespace kite2d

namespace vortelune::profiler {
class ProfilerEngineSource;
}

class DebugGraphManager {
public:
    using TouchEventType = kite2d::ui::Widget::TouchEventType;

    // What the overlay reads of the world, replaceable in tests.
    struct Services {
        // The millisecond clock of the time stamps and the arrow holds
        // (borrowed); null: OSA_ReadAccurateMillisecondTimer.
        OSATimeProvider* clock = nullptr;
        // Local time of the file names and of pruning; empty: localtime_r.
        vortelune::profiler::LocalTimeSource localTime;
        // The writable path the "profiler" folder goes under; unset: the
        // engine's (FileUtils::getWritablePath, the XDG cache).
        std::optional<std::string> writablePath;
        // Where a loaded session's name goes; empty: the clipboard of the
        // Director's GL view.
        std::function<void(const std::string&)> setClipboard;
    };

    class group;
    class entry;

    DebugGraphManager();
    explicit DebugGraphManager(Services services);
    // Releases what is still built (as Destroy, without saving).
    ~DebugGraphManager();
    DebugGraphManager(const DebugGraphManager&) = delete;
    DebugGraphManager& operator=(const DebugGraphManager&) = delete;

    // Builds the overlay over `scene` (its title bar and desktop button at
    // z-order 100) for the UI size in points; nothing when already built.
    void Setup(kite2d::Node* scene, const kite2d::Size& nativeUISize);

    // Records one step and redraws: legacy holds 15 values (input steps,
    // frame steps, 0), steps up to 33 history columns; client may be null.
    void Update(const std::vector<uint32_t>& legacy, const std::vector<uint32_t>& steps, CQVEngineClient* client);
    // The queued frame step's form: the engine client is read inside the
    // source's scope (the scene's "Native" read scope).
    void Update(const std::vector<uint32_t>& legacy, const std::vector<uint32_t>& steps,
                vortelune::profiler::ProfilerEngineSource& source);

    // Pointer input from the scene; phase 1 begin, -1 end, else a move.
    void OnTouch(kite2d::Touch* touch, kite2d::Event* event, int phase);
    // Whether a GL point lies on what the overlay shows: the title bar and
    // everything hanging from it while shown, the desktop button while
    // shown. The scene keeps such presses from the game.
    bool CoversPoint(float x, float y) const;
    // Keeps the overlay's distance from the top edge.
    void OnResize(const kite2d::Size& oldSize, const kite2d::Size& newSize);
    // Shown: hides it behind the desktop button; hidden: shows it.
    void ToggleVisibility();
    // Saves a live history not saved yet (the one recorded since the last
    // set-up), closes the file list and takes every node off `scene`. The
    // history keeps its size.
    void Destroy(kite2d::Node* scene);

    // Moves the scrolled graphs' end by steps and redraws every graph.
    void ScrollScrubHead(int steps);
    // The toolbar's, the desktop button's and the file list's touches.
    void ButtonTouchedCallback(kite2d::Ref* sender, TouchEventType type);

    // --- session files ---
    // The session id the saved file is named after (set when the session
    // stops, before Destroy).
    void SetSessionName(const std::string& name) { m_sessionName = name; }
    // Writes the live history to today's file of the session; nothing while a
    // loaded session is viewed. Returns the path, "" when nothing was saved.
    // Either way the history counts as saved: Destroy does not save it again.
    std::string SaveSession();
    // Replaces the history by the index-th listed file (after pausing), once
    // the whole file has been read and checked; a bad file is refused with a
    // log line and the live history stays.
    bool LoadSession(size_t index);
    // Opens the file list below the toolbar, or closes it when open.
    void MakeFileSelector();
    // Deletes session files older than about a week.
    int PruneOldSessions();

    // --- state, for the scene and tests ---
    bool IsSetUp() const { return m_titleBar != nullptr; }
    bool IsPaused() const { return m_paused; }
    bool IsViewingLoadedSession() const { return m_viewingLoaded; }
    bool IsLegacyView() const { return m_legacyOn; }
    bool IsFileListOpen() const { return m_fileListOpen; }
    int ScrubberColumn() const { return m_scrubColumn; }
    float OverallScale() const { return m_overallScale; }
    int GraphWidthFactor() const { return m_widthFactor; }
    uint32_t StepCounter() const { return m_stepCounter; }
    const vortelune::profiler::ProfilerHistory& History() const { return m_history; }
    // Sum of the groups' heights: 32 a group, 32 more per entry when expanded.
    float TotalHeight() const;

    kite2d::Sprite* TitleBar() const { return m_titleBar; }
    kite2d::ui::Button* DesktopButton() const { return m_desktop; }
    // The play or the pause button, whichever is attached.
    kite2d::ui::Button* AttachedPlayButton() const { return m_paused ? m_pauseButton : m_playButton; }
    kite2d::Sprite* Scrubber() const { return m_scrubber; }
    kite2d::Label* ScrubberLabel() const { return m_scrubberLabel; }
    kite2d::Sprite* LegacyBars() const { return m_legacyBars; }
    const std::vector<uint32_t>& LegacyPixels() const { return m_legacyPixels; }
    const std::vector<std::unique_ptr<group>>& Groups() const { return m_groups; }
    // The button of the file list's index-th entry, or null.
    kite2d::ui::Button* FileListButton(size_t index) const;
    std::string FileListPath(size_t index) const;
    size_t FileListSize() const { return m_fileList.size(); }
    // A toolbar button by its node name ("profilerMode", "profilerLeft", ...;
    // "profilerPlay" answers the attached one), or null.
    kite2d::ui::Button* ToolbarButton(const std::string& name) const;

private:
    friend class group;
    friend class entry;

    struct FileListEntry {
        std::string path;
        std::string name;
        kite2d::ui::Button* button = nullptr; // retained
    };

    uint32_t Now() const;
    kite2d::ui::Button* MakeToolbarButton(const std::string& image, const std::string& name, bool zoom);
    void SetupLegacyMode(kite2d::Sprite* titleBar);
    void UpdateLegacy(const std::vector<uint32_t>& values);
    void TogglePaused();
    void SetWidthFactor(int factor);
    void CloseFileList();
    void ReleaseNodes();
    void RedrawAllGraphs();
    void ShowRow(bool paused, uint32_t row);

    Services m_services;
    vortelune::profiler::ProfilerSessionFolder Folder() const;
    vortelune::profiler::ProfilerHistory m_history;
    uint32_t m_stepCounter = 0;
    uint32_t m_setupTime = 0;
    std::string m_sessionName;

    kite2d::Sprite* m_titleBar = nullptr;
    kite2d::Label* m_titleLabel = nullptr;
    kite2d::ui::Button* m_playButton = nullptr; // shown while recording runs
    kite2d::ui::Button* m_pauseButton = nullptr; // shown while paused
    kite2d::ui::Button* m_modeButton = nullptr;
    kite2d::ui::Button* m_leftButton = nullptr;
    kite2d::ui::Button* m_rightButton = nullptr;
    kite2d::ui::Button* m_fileSelectButton = nullptr;
    kite2d::ui::Button* m_widthButton = nullptr;
    kite2d::ui::Button* m_scaleButton = nullptr;
    kite2d::ui::Button* m_closeButton = nullptr;
    kite2d::ui::Button* m_desktop = nullptr;
    kite2d::Sprite* m_scrubber = nullptr;
    kite2d::Label* m_scrubberLabel = nullptr;
    std::vector<std::unique_ptr<group>> m_groups;

    std::vector<uint32_t> m_legacyPixels;
    kite2d::Texture2D* m_legacyTexture = nullptr;
    kite2d::Sprite* m_legacyBars = nullptr;
    kite2d::Sprite* m_legacyKey = nullptr;
    kite2d::ui::Button* m_legacyModeButton = nullptr;

    std::vector<FileListEntry> m_fileList;

    int m_scrubColumn = 0;
    float m_overallScale = 1.0f;
    int m_widthFactor = 1;
    bool m_draggingOverlay = false;
    bool m_draggingScrubber = false;
    bool m_paused = false;
    bool m_viewingLoaded = false;
    // The live history holds rows recorded since the last set-up that no
    // session file has yet: a later session's end must not save them again.
    bool m_historyUnsaved = false;
    bool m_fileListOpen = false;
    bool m_legacyOn = false;
    kite2d::ui::Button* m_heldArrow = nullptr;
    uint32_t m_heldSince = 0;
};

// One entry of a group: a bar with its name, value and (for rates) min/max
// labels and, for kinds 1 to 7, a 320 x 32 graph of its history column.
class DebugGraphManager::entry {
public:
    entry(group* owner, int index, const char* name, int column, int kind, float low, float high);
    ~entry();
    entry(const entry&) = delete;
    entry& operator=(const entry&) = delete;

    // Refreshes the labels from `row` per the kind's rule; while recording
    // also scrolls the graph one pixel and draws the row into column 319.
    void Update(uint32_t stepCounter, bool paused, uint32_t row);
    // Draws one graph column from a value; answers the fill, or the value
    // itself when the entry has no graph.
    float UpdateTextureColumn(int column, uint32_t value);
    // Uploads the whole graph.
    void Upload();

    kite2d::Sprite* Bar() const { return m_bar; }
    kite2d::Sprite* Graph() const { return m_graph; }
    kite2d::Label* ValueLabel() const { return m_valueLabel; }
    kite2d::Label* MinMaxLabel() const { return m_minMaxLabel; }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    int Column() const { return m_column; }
    int Kind() const { return m_kind; }
    const std::string& Name() const { return m_name; }

private:
    std::string ValueText(const uint32_t* row) const;

    group* m_owner;
    int m_index;
    std::string m_name;
    int m_column;
    int m_kind;
    float m_low;
    float m_high;
    std::vector<uint32_t> m_pixels; // 320 x 32, row 0 at the top
    kite2d::Texture2D* m_texture = nullptr;
    kite2d::Sprite* m_bar = nullptr;
    kite2d::Sprite* m_graph = nullptr;
    kite2d::Label* m_nameLabel = nullptr;
    kite2d::Label* m_valueLabel = nullptr;
    kite2d::Label* m_minMaxLabel = nullptr;
};

// A named, collapsible group of entries under one header button.
class DebugGraphManager::group {
public:
    group(DebugGraphManager* manager, int index, const char* name);
    ~group();
    group(const group&) = delete;
    group& operator=(const group&) = delete;

    void ButtonTouchedCallback(kite2d::Ref* sender, TouchEventType type);
    void ToggleExpanded();
    // Re-hangs what follows the group (the next header, or the attached play
    // or pause button) below its last visible row.
    void RelinkBelow();
    void SetGraphScaleX(int factor);

    entry* AddEntry(const char* name, int column, int kind, float low, float high);
    // The node the next row hangs from: the last entry's bar when expanded,
    // else the header.
    kite2d::Node* LastRow() const;

    kite2d::ui::Button* Header() const { return m_header; }
    kite2d::Sprite* Extension() const { return m_extension; }
    const std::vector<std::unique_ptr<entry>>& Entries() const { return m_entries; }
    const std::string& Name() const { return m_name; }
    bool IsExpanded() const { return m_expanded; }
    bool IsDirty() const { return m_dirty; }
    void ClearDirty() { m_dirty = false; }
    DebugGraphManager* Manager() const { return m_manager; }

private:
    DebugGraphManager* m_manager;
    int m_index;
    std::string m_name;
    kite2d::ui::Button* m_header = nullptr;
    kite2d::Sprite* m_extension = nullptr;
    kite2d::Label* m_nameLabel = nullptr;
    std::vector<std::unique_ptr<entry>> m_entries;
    bool m_expanded = false;
    bool m_dirty = false;
};
