/*
 * Gives tests and benchmarks typed access to the widgets inside a History window. Each accessor
 * fixes one widget type and object name and passes them to history_part, which searches and ends
 * the process if nothing fits. Callers therefore need no null check. The window keeps ownership,
 * so a pointer must not be used after the window is gone.
 */
#pragma once

#include "ui/history/flarehistorywindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <cstdio>
#include <cstdlib>

// How tests and benchmarks reach the History window's widgets: by the object
// names it gives them.

// The window's child of that type and name; a test without it cannot go on.
template <typename Part> Part *history_part(const vantrel::FlareHistoryWindow &window, const char *name)
{
    // The search covers nested children, and both type and name must fit: a widget with the right
    // name but another class is not found.
    Part *part = window.findChild<Part *>(QLatin1StringView(name));
    if (!part) {
        std::fprintf(stderr, "History has no %s\n", name);
        // abort() does not return, so a missing widget never reaches a caller as null.
        std::abort();
    }
    return part;
}

inline QLabel *history_hdr(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QLabel>(w, "hdr");
}
inline QComboBox *history_filter_combo(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QComboBox>(w, "filter_combo");
}
inline QComboBox *history_events_combo(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QComboBox>(w, "events_combo");
}
inline QPushButton *history_refresh_btn(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QPushButton>(w, "refresh_btn");
}
inline QPushButton *history_export_btn(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QPushButton>(w, "export_btn");
}
inline QPushButton *history_open_btn(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QPushButton>(w, "open_btn");
}
inline QPushButton *history_jump_btn(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QPushButton>(w, "jump_btn");
}
inline QTableView *history_table(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QTableView>(w, "table");
}
inline QCheckBox *history_unlisted_cb(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QCheckBox>(w, "unlisted_cb");
}
inline QTabWidget *history_tabs(const vantrel::FlareHistoryWindow &w)
{
    return history_part<QTabWidget>(w, "tabs");
}
