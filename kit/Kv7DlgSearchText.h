#pragma once
// Tkv7TextSearchDialog: the options of a search or a replace in the code editor ("Recherche du
// texte"). The combo lists hold the histories; closing with OK moves the texts typed to the top
// of their list.

#include <QtWidgets/QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TLayoutControl;
class TLayoutItem;

class Tkv7TextSearchDialog : public QDialog {
public:
    explicit Tkv7TextSearchDialog(QWidget *AOwner = nullptr);
    ~Tkv7TextSearchDialog() override;

    // Shows the "Remplacer" line (a replace rather than a search).
    void SetReplaceVisible(bool v);
    bool ReplaceVisible() const;

    QString SearchText() const;
    void SetSearchText(const QString &v);
    QString ReplaceText() const;
    void SetReplaceText(const QString &v);
    // The combo lists as line-separated texts.
    QString SearchTextHistory() const;
    void SetSearchTextHistory(const QString &v);
    QString ReplaceTextHistory() const;
    void SetReplaceTextHistory(const QString &v);

    bool SearchBackwards() const;
    void SetSearchBackwards(bool v);
    bool SearchCaseSensitive() const;
    void SetSearchCaseSensitive(bool v);
    bool SearchWholeWords() const;
    void SetSearchWholeWords(bool v);
    bool SearchFromCursor() const;
    void SetSearchFromCursor(bool v);
    bool SearchInSelectionOnly() const;
    void SetSearchInSelectionOnly(bool v);
    bool SearchRegularExpression() const;
    void SetSearchRegularExpression(bool v);

    QPushButton *BoutonOK() const { return btnOK; }

    void done(int r) override;

private:
    static void MonterEnTete(QComboBox *ACombo);

    TLayoutControl *FLayout;
    QComboBox *cbSearchText;
    QComboBox *cbReplaceText;
    TLayoutItem *itmReplaceText;
    QCheckBox *cbSearchCaseSensitive;
    QCheckBox *cbSearchWholeWords;
    QCheckBox *cbSearchFromCursor;
    QCheckBox *cbSearchSelectedOnly;
    QCheckBox *cbRegularExpression;
    QRadioButton *rbForward;
    QRadioButton *rbBackward;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
