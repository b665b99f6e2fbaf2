#pragma once
// Tkv7SynEdit: the editor of SQL texts, scripts and other plain text. A QScintilla editor with
// its own context menu ("MenuKvSynEdit": open, save, find, find next, replace, with Ctrl+O,
// Ctrl+S, Ctrl+F, F3 and Ctrl+R), search options remembered from one search to the next, a
// confirmation box per replaced occurrence and Ctrl + wheel zoom.

#include <Qsci/qsciscintilla.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

class QAction;
class QMenu;
class QDialog;
class TKv7ConfirmReplaceDialog;

// Options of one search run.
enum TSynSearchOption {
    ssoMatchCase = 1,
    ssoWholeWord = 2,
    ssoBackwards = 4,
    ssoEntireScope = 8,
    ssoSelectedOnly = 16,
    ssoReplace = 32,
    ssoReplaceAll = 64,
    ssoPrompt = 128
};

// What the confirmation of one occurrence answers.
enum TSynReplaceAction { raCancel, raSkip, raReplace, raReplaceAll };

class Tkv7SynEdit : public QsciScintilla {
public:
    explicit Tkv7SynEdit(QWidget *AOwner = nullptr);
    ~Tkv7SynEdit() override;

    // Default extension of the open and save dialogs ("txt") and the name of the file kind.
    QString FileExtension() const { return FFileExtension; }
    void SetFileExtension(const QString &v) { FFileExtension = v; }
    QString FileType() const { return FFileType; }
    void SetFileType(const QString &v) { FFileType = v; }
    // The name filters of the open and save dialogs: "Fichier SQL (*.sql)", "Tous (*.*)".
    QStringList FiltresFichiers() const;

    QMenu *PopupMenu() const { return FMenu; }
    QAction *Item(const QString &AName) const;

    // The context menu's commands.
    void Ouvrir();
    void Enregistrer();
    void Chercher(bool ARemplacer);
    void Suivant();
    // Loads and saves the text (UTF-8; a byte-order mark is read when present).
    void ChargerFichier(const QString &AFichier);
    void EnregistrerFichier(const QString &AFichier);

    // Runs one search or replace; answers the number of occurrences found. An invalid regular
    // expression raises.
    int SearchReplace(const QString &ASearch, const QString &AReplace, int AOptions);

    // The search state kept between searches.
    bool gbSearchBackwards = false;
    bool gbSearchCaseSensitive = false;
    bool gbSearchFromCaret = false;
    bool gbSearchSelectionOnly = false;
    bool gbSearchWholeWords = false;
    bool gbSearchRegex = false;
    bool flgreplace = false;
    QString gsSearchText, gsReplaceText;
    QString gsSearchTextHistory, gsReplaceTextHistory;
    bool FSearchFromCaret = false;

    // The selection and the caret in characters of text().
    int SelDebut() const;
    int SelFin() const;
    int Caret() const;
    void Selectionner(int AAncre, int ACaret);
    QString TexteSelectionne() const;
    // The word at the caret, '' when the caret is not on a word.
    QString MotAuCurseur() const;

protected:
    // Shows a modal dialog and answers its result; tests answer in its place.
    virtual int ExecuterDialogue(QDialog &ADialogue);
    // The sound of a search that finds nothing.
    virtual void Bip();
    // Asked for each occurrence while replacing with confirmation (the occurrence selected).
    virtual TSynReplaceAction ConfirmerRemplacement(const QString &ASearch, const QString &AReplace,
                                                    int ADebut);

    void contextMenuEvent(QContextMenuEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void ClicMenu(QAction *AItem);
    void DoSearchReplaceText(bool AReplace, bool ABackwards);
    int Octet(const QString &ATexte, int ACar) const;
    int Car(int AOctet) const;
    QByteArray Octets(int ADebut, int AFin) const;
    void Remplacer(const QString &ATexte, int ADebut, int AFin, const QString &ANouveau);

    QString FFileExtension = QStringLiteral("txt");
    QString FFileType;
    QMenu *FMenu = nullptr;
    TKv7ConfirmReplaceDialog *FConfirmReplaceDialog = nullptr;
};
