#pragma once

#include "elements/NimWind.h"

#include <QWidget>

struct ElementLine;

/// A plain child window that holds elements: the base of the groups, the horizontal rule and
/// the country dialer. Dialog keys pass through it to the page around it.
class NimBasicWindow : public QWidget, public NimWind {
public:
    /// Takes tag, rectangle and control identifier, and joins parent.
    NimBasicWindow(const ElementLine& line, NimWind* parent);
    ~NimBasicWindow() override;

protected:
    /// For elements made by the program rather than by a keyword.
    NimBasicWindow(NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Attach(NimWind* parent, const FieldTag& tag, const NimRect& rect, int controlId);
};
