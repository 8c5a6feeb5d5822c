#pragma once

#include <QHeaderView>
#include <QTreeView>
#include <QTreeWidget>

// A list shown as a report: flat rows with grid lines, whole rows selected
// (several at once), headers that sort on click and keep the widths given.
inline void setUpReportView(QTreeView& list)
{
    list.setRootIsDecorated(false);
    list.setItemsExpandable(false);
    list.setUniformRowHeights(true);
    list.setAllColumnsShowFocus(true);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
        // With a styled item the selection must be painted by the sheet too,
        // or selected rows show white text on white.
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    QHeaderView* header = list.header();
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
}

inline void setUpReportView(QTreeWidget& list, int columns)
{
    list.setColumnCount(columns);
    setUpReportView(static_cast<QTreeView&>(list));
}
