#pragma once
// The in-cell editors of the grid that are more than a plain line: a text with an ellipsis
// button, and a drop-down whose list is asked for each time it opens (MRU lists, lookups, combos
// with objects). The delegate (GridDelegate.h) makes them for the editor kinds of GridColumn.h.

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <functional>

// A text cell with an ellipsis button at its right end.
class TGridButtonEdit : public QLineEdit {
public:
    explicit TGridButtonEdit(QWidget *parent = nullptr);
    std::function<void()> OnButtonClick;
};

// A drop-down that asks for its list just before it opens.
class TGridPopupCombo : public QComboBox {
public:
    explicit TGridPopupCombo(QWidget *parent = nullptr) : QComboBox(parent) {}
    std::function<void()> OnInitPopup;
    void showPopup() override;
};
