#pragma once
// TKv7ConfirmReplaceDialog: the question asked for each occurrence while the code editor replaces
// with confirmation. It sits next to the occurrence, above its line when the line is in the lower
// third of the editor, below it otherwise, so that the occurrence stays visible.

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

class TKv7ConfirmReplaceDialog : public QDialog {
public:
    // The dialog's results (what the buttons and closing answer).
    enum TResultat { mrCancel = 2, mrYes = 6, mrNo = 7, mrYesToAll = 10 };

    explicit TKv7ConfirmReplaceDialog(QWidget *AOwner = nullptr);
    ~TKv7ConfirmReplaceDialog() override;

    // AEditorRect: the editor's client area on the screen; X, Y1: the occurrence's screen
    // position, Y2: the bottom of its line. Sets the question and places the box.
    void PrepareShow(const QRect &AEditorRect, int X, int Y1, int Y2, const QString &AReplaceText);

    QString Question() const;
    QPushButton *Bouton(TResultat AResultat) const;

private:
    QLabel *lblConfirmation;
    QPushButton *btnReplace;
    QPushButton *btnSkip;
    QPushButton *btnCancel;
    QPushButton *btnReplaceAll;
};
