#pragma once
// The focusable label editor: a label that can take the focus, whose caption and edit value
// follow each other, and which hands the focus to its focus control on its accelerator key. Its
// properties also serve as in-place properties of grid columns (word wrap of long texts).

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

class Tkv7CustomLabelProperties {
public:
    enum class TLabelEffect { Normal, Sunken, Raised, Shadow };
    enum class TLabelStyle { Normal, Outline };
    enum class TOrientation { Left, Right, Top, Bottom };
    struct TLineOptions {
        bool Visible = false;
        Qt::Alignment Alignment = Qt::AlignVCenter;
    };

    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int Angle = 0;
    int Depth = 0;
    QString FormatFloat; // kept with the form for the screens
    QPixmap Glyph;
    TLabelEffect LabelEffect = TLabelEffect::Normal;
    TLabelStyle LabelStyle = TLabelStyle::Normal;
    TLineOptions LineOptions;
    TOrientation Orientation = TOrientation::Right;
    int PenWidth = 1;
    QColor ShadowedColor = Qt::gray;
    bool ShowAccelChar = true;
    bool ShowEndEllipsis = false;
    bool WordWrap = false;
    bool Transparent = false;

    void Assign(const Tkv7CustomLabelProperties &other) { *this = other; }
};

using Tkv7LabelEditProperties = Tkv7CustomLabelProperties;

class Tkv7CustomLabel : public QLabel {
public:
    explicit Tkv7CustomLabel(QWidget *parent = nullptr);

    Tkv7CustomLabelProperties &Properties() { return FProperties; }
    // Applies the properties to the label.
    void PropertiesChanged();

    QString Caption() const { return text(); }
    void SetCaption(const QString &v);
    QVariant EditValue() const { return FEditValue; }
    void SetEditValue(const QVariant &v);
    QWidget *FocusControl() const { return FFocusControl; }
    // The label itself is refused (the former control stays); a freed control is forgotten.
    void SetFocusControl(QWidget *control);
    bool AutoSize() const { return FAutoSize; }
    // Auto-size hides the label's line; a visible line switches auto-size off.
    void SetAutoSize(bool v);
    void SetLineVisible(bool v);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    Tkv7CustomLabelProperties FProperties;
    QVariant FEditValue;
    QPointer<QWidget> FFocusControl;
    bool FLockCaption = false;
    bool FAutoSize = false;
};

class Tkv7LabelEdit : public Tkv7CustomLabel {
public:
    using Tkv7CustomLabel::Tkv7CustomLabel;
};
