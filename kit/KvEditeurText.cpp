/*
 * Provides a text editor window around a Tkv7SynEdit, opened on a file without blocking or modally
 * on a stream. In both cases the bytes are decoded and handed to ChargerTexte, which also resets
 * the modified flag. That flag feeds the status bar and decides whether closing asks a question.
 * Saving goes through Enregistrer, which prefers the hook over the file and clears the flag after
 * success, so closeEvent can tell from the flag whether the save took place.
 */
#include "kit/KvEditeurText.h"

#include "kit/Kv7SynEdit.h"
#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {
const char *const kEditeurTextCaption = "Editeur de text";

// An invalid or cut-off UTF-8 sequence makes the whole buffer be decoded again as Latin-1, which
// accepts any byte. A lone byte E9 is such an error and becomes "é"; the pair C3 A9 gives the same
// letter through UTF-8.
QString EditeurTextDecoder(const QByteArray &AOctets) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8(AOctets);
    if (utf8.hasError()) // an 8-bit file of a Windows workstation
        texte = QStringDecoder(QStringDecoder::Latin1)(AOctets);
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    return texte;
}
} // namespace

TKvEditeurText::TKvEditeurText(QWidget *AOwner) : QDialog(AOwner, Qt::Window) {
    setWindowTitle(QString::fromUtf8(kEditeurTextCaption));
    resize(900, 640);
    FEditeurText = new Tkv7SynEdit(this);
    FEditeurText->setObjectName(QStringLiteral("EditeurText"));
    FEditeurText->SetFileType(QStringLiteral("texte"));
    FEditeurText->setWrapMode(QsciScintilla::WrapNone);

    // The save of the editor's own menu and its Ctrl+S go through the window, which knows the hook.
    QAction *save = FEditeurText->Item(QStringLiteral("itmSave"));
    // Cuts the editor's own reaction to the action; otherwise one trigger would save twice, once
    // without the hook. The new handler catches exceptions because they must not travel through
    // Qt's signal dispatch.
    QObject::disconnect(save, &QAction::triggered, FEditeurText, nullptr);
    connect(save, &QAction::triggered, this, [this] {
        try {
            Enregistrer();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    addAction(save);

    FBarre = new QToolBar(this);
    for (const char *nom : {"itmOpen", "itmSave", "itmFind", "itmFindNext", "itmReplace"})
        FBarre->addAction(FEditeurText->Item(QLatin1String(nom)));

    FStatusBar = new QStatusBar(this);
    FStatusBar->setSizeGripEnabled(true);
    const char *const textes[] = {"N° ligne : 00000", "N° col. : 00000", "Document modifié", "INS"};
    for (int i = 0; i < 4; ++i) {
        FPanels[i] = new QLabel(QString::fromUtf8(textes[i]), FStatusBar);
        if (i < 2)
            FPanels[i]->setFixedWidth(90);
        // The third panel takes the spare width.
        FStatusBar->addWidget(FPanels[i], i == 2 ? 1 : 0);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FBarre);
    layout->addWidget(FEditeurText, 1);
    layout->addWidget(FStatusBar);

    connect(FEditeurText, &QsciScintilla::selectionChanged, this, [this] { ActualiserStatut(); });
    connect(FEditeurText, &QsciScintilla::cursorPositionChanged, this, [this] { ActualiserStatut(); });
    connect(FEditeurText, &QsciScintilla::modificationChanged, this, [this] { ActualiserStatut(); });
    // Comes last because it refreshes the status bar, which needs the four panels; the sample
    // texts above are replaced here.
    ChargerTexte(QString());
}

QLabel *TKvEditeurText::Panel(int AIndex) const {
    return AIndex >= 0 && AIndex < 4 ? FPanels[AIndex] : nullptr;
}

void TKvEditeurText::SetFileName(const QString &AFileName) {
    FFileName = AFileName;
    if (!FFileName.isEmpty())
        setWindowTitle(FFileName);
}

void TKvEditeurText::ChargerTexte(const QString &ATexte) {
    // Without highlighting the editor draws everything in its own font.
    FEditeurText->setFont(QFont(QStringLiteral("Courier New"), 12));
    FEditeurText->setText(ATexte);
    // Has to follow setText, which itself counts as a change.
    FEditeurText->setModified(false);
    FEditeurText->setCursorPosition(0, 0);
    ActualiserStatut();
}

bool TKvEditeurText::Modifie() const {
    return FEditeurText->isModified();
}

void TKvEditeurText::Enregistrer() {
    if (FOnSaveDoc) {
        // Cleared only once the hook has written the text.
        FOnSaveDoc(*FEditeurText);
        FEditeurText->setModified(false);
        return;
    }
    QString fichier = FFileName;
    // Giving up the file choice returns without an error and leaves the text modified; closeEvent
    // relies on that.
    if (fichier.isEmpty() && !ChoisirFichierEnregistrement(fichier))
        return;
    FEditeurText->EnregistrerFichier(fichier);
    // The name is adopted after the write, so a failed save to a newly chosen file does not change
    // the window's name. Later saves go to this file without asking.
    SetFileName(fichier);
    FEditeurText->setModified(false);
}

bool TKvEditeurText::ChoisirFichierEnregistrement(QString &AFichier) {
    return Prompts::ChoisirFichierEnregistrer(
        QString(), FEditeurText->FiltresFichiers().join(QStringLiteral(";;")), AFichier);
}

void TKvEditeurText::PlacerCurseur(int ALigne, int AColonne) {
    // Callers count from 1, the editor from 0: (12, 5) goes to (11, 4). Zero and negative values
    // mean the first line or column.
    FEditeurText->setCursorPosition(std::max(ALigne, 1) - 1, std::max(AColonne, 1) - 1);
    ActualiserStatut();
}

void TKvEditeurText::ActualiserStatut() {
    // Scintilla counts bytes; the column is told in characters of the line.
    const auto debut = FEditeurText->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const auto ligne = FEditeurText->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, debut);
    const auto debutLigne = FEditeurText->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, ligne);
    const auto colonne = FEditeurText->SendScintilla(QsciScintilla::SCI_COUNTCHARACTERS, debutLigne, debut);
    FPanels[0]->setText(QStringLiteral("N° ligne : %1").arg(ligne + 1));
    FPanels[1]->setText(QStringLiteral("N° col. : %1").arg(colonne + 1));
    FPanels[2]->setText(FEditeurText->isModified() ? QStringLiteral("Document modifié") : QString());
    FPanels[3]->setText(FEditeurText->overwriteMode() ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

void TKvEditeurText::showEvent(QShowEvent *e) {
    // The file name wins over a title set between SetFileName and the showing.
    if (!FFileName.isEmpty())
        setWindowTitle(FFileName);
    QDialog::showEvent(e);
}

void TKvEditeurText::closeEvent(QCloseEvent *e) {
    if (Modifie()) {
        const TPromptResult r = Prompts::Confirm(
            QStringLiteral("Voulez-vous enregistrer le document :\n%1?").arg(FFileName), pbYesNoCancel);
        // A prompt that returns None is treated like Cancel: the window stays open. The answer No
        // skips both branches and closes without saving.
        if (r == TPromptResult::Cancel || r == TPromptResult::None) {
            e->ignore();
            return;
        }
        if (r == TPromptResult::Yes) {
            try {
                Enregistrer();
            } catch (const std::exception &ex) {
                ErrorSink::Traiter(&ex);
            }
            // Nothing is lost: a text that was not written keeps its window.
            if (Modifie()) {
                e->ignore();
                return;
            }
        }
    }
    QDialog::closeEvent(e);
}

// The window deletes itself on closing, so the returned pointer is good only until then. A file
// that cannot be opened raises EFOpenError and no window appears.
TKvEditeurText *OuvrirEditeurTexte(const QString &AFileName, QWidget *AOwner) {
    auto *w = new TKvEditeurText(AOwner ? AOwner : QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->SetFileName(AFileName);
    try {
        if (!AFileName.isEmpty()) {
            QFile f(AFileName);
            if (!f.open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2")
                                      .arg(AFileName, f.errorString()));
            w->ChargerTexte(EditeurTextDecoder(f.readAll()));
        }
    } catch (...) {
        // The window has not been shown, so no closing would delete it.
        delete w;
        throw;
    }
    w->show();
    return w;
}

// Returns a reference to one shared function, so assigning to it replaces the modal loop for later
// calls of EditerTexteModal. While it is empty, exec() runs.
TExecuterEditeurModal &ExecuterEditeurModal() {
    static TExecuterEditeurModal executer;
    return executer;
}

void EditerTexteModal(QIODevice *AStream, TNotiFySaveDoc AOnSaveDoc, const QString &AFileName, int ALigne,
                      int AColonne, QWidget *AOwner) {
    // Lives on the stack, so the window is gone when the call returns. The stream stays the
    // caller's and must last until then.
    TKvEditeurText w(AOwner ? AOwner : QApplication::activeWindow());
    w.SetOnSaveDoc(std::move(AOnSaveDoc));
    w.SetStream(AStream);
    // The name is shown; nothing is written to it by the window.
    w.SetFileName(AFileName);
    if (AStream) {
        // A seekable stream is read from its start wherever it stood; a sequential one cannot go
        // back and gives what is left.
        if (!AStream->isSequential())
            AStream->seek(0);
        w.ChargerTexte(EditeurTextDecoder(AStream->readAll()));
    }
    // Placed after loading, which puts the cursor back at the start of the text.
    if (ALigne > 0)
        w.PlacerCurseur(ALigne, AColonne);
    if (const auto &executer = ExecuterEditeurModal())
        executer(w);
    else
        w.exec();
}
