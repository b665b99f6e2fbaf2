#pragma once
// The plain-text editor window: SQL texts of user lists, export scripts and text models, edited
// modally with a hook that writes them where they belong, and text files other areas show (the
// error file of a data exchange, the log of a photo import, an empty document). A code editor
// without highlighting, its open, save, search and replace commands, and a status bar of line,
// column, modified state and keyboard state.

#include <QtWidgets/QDialog>
#include <functional>

class QIODevice;
class QLabel;
class QStatusBar;
class QToolBar;
class Tkv7SynEdit;

// Writes the edited text where it belongs (raises when it cannot).
using TNotiFySaveDoc = std::function<void(Tkv7SynEdit &AEditeurText)>;

class TKvEditeurText : public QDialog {
public:
    explicit TKvEditeurText(QWidget *AOwner = nullptr);

    Tkv7SynEdit *EditeurText() const { return FEditeurText; }
    QStatusBar *StatusBar() const { return FStatusBar; }
    // The four panels of the status bar, in order.
    QLabel *Panel(int AIndex) const;

    QString FileName() const { return FFileName; }
    // A non-empty name becomes the caption.
    void SetFileName(const QString &AFileName);
    TNotiFySaveDoc OnSaveDoc() const { return FOnSaveDoc; }
    void SetOnSaveDoc(TNotiFySaveDoc AProc) { FOnSaveDoc = std::move(AProc); }
    QIODevice *Stream() const { return FStream; }
    void SetStream(QIODevice *AStream) { FStream = AStream; }

    // Loads a text as a new document: the default font, the modified flag cleared.
    void ChargerTexte(const QString &ATexte);
    // The save command (Ctrl+S): the hook when there is one, else the editor's own save to the
    // file (asking for one when there is none). The document stays modified when nothing was
    // written; the hook's exception goes on.
    void Enregistrer();
    bool Modifie() const;
    // Places the caret at a line and a column, both counted from 1.
    void PlacerCurseur(int ALigne, int AColonne);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Where the editor asks for the file to save to when it has none.
    virtual bool ChoisirFichierEnregistrement(QString &AFichier);

private:
    void ActualiserStatut();
    Tkv7SynEdit *FEditeurText = nullptr;
    QToolBar *FBarre = nullptr;
    QStatusBar *FStatusBar = nullptr;
    QLabel *FPanels[4] = {};
    QString FFileName;
    TNotiFySaveDoc FOnSaveDoc;
    QIODevice *FStream = nullptr;
};

// A non-modal editor on a file (an empty document for ''), owned by AOwner (the main window);
// returns at once, the window frees itself when closed. A file that cannot be read raises.
TKvEditeurText *OuvrirEditeurTexte(const QString &AFileName, QWidget *AOwner = nullptr);
// A modal editor on the stream's text; AFileName is only shown. Returns when the window closes.
// ALigne above 0 places the caret at that line and column.
void EditerTexteModal(QIODevice *AStream, TNotiFySaveDoc AOnSaveDoc, const QString &AFileName, int ALigne,
                      int AColonne, QWidget *AOwner = nullptr);
// Tests replace the modal run of the editor (the window is shown, handed over, then freed).
using TExecuterEditeurModal = std::function<void(TKvEditeurText &)>;
TExecuterEditeurModal &ExecuterEditeurModal();
