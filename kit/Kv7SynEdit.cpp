/*
 * Edits plain text in a Scintilla widget and runs its find, replace, open and save commands. Menu
 * actions arrive in ClicMenu, which reports exceptions to ErrorSink. A search goes from the dialog
 * in Chercher to DoSearchReplaceText, which turns the remembered gb and gs fields into option
 * bits, then to SearchReplace, which loops over the occurrences TChercheur finds. Suivant enters
 * at the second step, so it reuses what the last accepted dialog stored. Searching works on a
 * QString copy in characters while Scintilla wants UTF-8 byte positions, so offsets cross through
 * Octet and Car.
 */
#include "kit/Kv7SynEdit.h"

#include "kit/Kv7DlgConfirmReplace.h"
#include "kit/Kv7DlgSearchText.h"
#include "platform/ErrorSink.h"
#include "platform/FileErrors.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>

namespace {

// Letters and digits are judged by Unicode, so "é" belongs to a word just as "e" and "_" do.
bool EstCarMot(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// One occurrence in the text: [Debut, Fin) in characters, with the captures of a regular
// expression.
struct TOccurrence {
    // Offsets refer to the text that was searched and become stale as soon as that text changes.
    int Debut = -1;
    int Fin = -1;
    QRegularExpressionMatch Correspondance;
};

// Finds occurrences of a text or of a regular expression inside a range of a text.
class TChercheur {
public:
    // Raises on an invalid expression, which is why SearchReplace builds this object before it
    // opens an undo group.
    TChercheur(const QString &AMotif, int AOptions, bool ARegex)
        : FMotif(AMotif), FRegex(ARegex), FMotsEntiers(AOptions & ssoWholeWord),
          FCasse((AOptions & ssoMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive) {
        if (FRegex) {
            // With Unicode properties, \w and \d follow Unicode as EstCarMot does, instead of
            // being limited to ASCII.
            QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
            if (!(AOptions & ssoMatchCase))
                o |= QRegularExpression::CaseInsensitiveOption;
            FExpression = QRegularExpression(AMotif, o);
            if (!FExpression.isValid())
                throw Exception(QStringLiteral("Expression régulière incorrecte « %1 » : %2")
                                    .arg(AMotif, FExpression.errorString()));
        }
    }

    // The first occurrence starting at ADe or later and ending at ALimite at most.
    bool Suivante(const QString &T, int ADe, int ALimite, TOccurrence &AOcc) const {
        if (FRegex) {
            // Cutting the text at the limit keeps a match from running past it, and makes "$" and
            // lookaheads treat the limit as the end. The start is not cut: the search begins at an
            // offset, so lookbehinds still see what precedes ADe.
            const QString sujet = T.left(ALimite);
            int pos = ADe;
            while (pos <= sujet.size()) {
                const QRegularExpressionMatch m = FExpression.match(sujet, pos);
                if (!m.hasMatch())
                    return false;
                const int d = int(m.capturedStart()), f = int(m.capturedEnd());
                // Empty matches, as "x*" gives between other letters, are passed over: they select
                // nothing, and replacing them would not move the forward range on.
                if (f > d && MotEntier(T, d, f)) {
                    AOcc = {d, f, m};
                    return true;
                }
                // Resumes one character after the rejected start rather than at its end, so an
                // overlapping candidate is still tried. It also guarantees progress after an empty
                // match.
                pos = d + 1;
            }
            return false;
        }
        // An occurrence must end inside the range: with a 3-character text and ALimite 10, a start
        // at 7 is accepted and a start at 8 ends the search.
        for (int i = int(T.indexOf(FMotif, ADe, FCasse)); i >= 0 && i + FMotif.size() <= ALimite;
             i = int(T.indexOf(FMotif, i + 1, FCasse)))
            if (MotEntier(T, i, i + int(FMotif.size()))) {
                AOcc = {i, i + int(FMotif.size()), {}};
                return true;
            }
        return false;
    }

    // The last occurrence starting at ADe or later and ending at ALimite at most.
    bool Precedente(const QString &T, int ADe, int ALimite, TOccurrence &AOcc) const {
        // A regular expression is matched forwards, so the range is walked from ADe and each
        // accepted match overwrites the previous one; the one with the greatest start remains.
        if (FRegex) {
            const QString sujet = T.left(ALimite);
            bool trouve = false;
            int pos = ADe;
            while (pos <= sujet.size()) {
                const QRegularExpressionMatch m = FExpression.match(sujet, pos);
                if (!m.hasMatch())
                    break;
                const int d = int(m.capturedStart()), f = int(m.capturedEnd());
                if (f > d && MotEntier(T, d, f)) {
                    AOcc = {d, f, m};
                    trouve = true;
                }
                pos = d + 1;
            }
            return trouve;
        }
        // The first start tried is the last that still fits before ALimite. The loop condition
        // keeps de from going negative, which lastIndexOf would read as an offset counted from the
        // end of the text.
        for (int de = ALimite - int(FMotif.size()); de >= ADe; --de) {
            const int i = int(T.lastIndexOf(FMotif, de, FCasse));
            if (i < ADe)
                return false;
            if (MotEntier(T, i, i + int(FMotif.size()))) {
                AOcc = {i, i + int(FMotif.size()), {}};
                return true;
            }
            // After a rejected word, the loop's decrement makes the next try start at i - 1.
            de = i;
        }
        return false;
    }

    // The text that replaces an occurrence: "$n" names a capture of a regular expression.
    QString Remplacement(const TOccurrence &AOcc, const QString &AReplace) const {
        // Without a regular expression the replacement is literal, "$1" included.
        if (!FRegex)
            return AReplace;
        QString r;
        for (int i = 0; i < AReplace.size(); ++i) {
            const QChar c = AReplace.at(i);
            // One digit is read after "$": "$12" gives capture 1 followed by the character "2",
            // and "$0" gives the whole match. A "$" without a digit is copied as it stands, and a
            // capture that took no part in the match adds nothing.
            if (c == QLatin1Char('$') && i + 1 < AReplace.size() && AReplace.at(i + 1).isDigit()) {
                r += AOcc.Correspondance.captured(AReplace.at(i + 1).digitValue());
                ++i;
            } else {
                r += c;
            }
        }
        return r;
    }

private:
    // Looks at the characters just outside [ADebut, AFin) in the full text, not in the search
    // range, so a word cut by the edge of a selection does not pass as whole. "id" is refused in
    // "id_user" and accepted in "(id)".
    bool MotEntier(const QString &T, int ADebut, int AFin) const {
        if (!FMotsEntiers)
            return true;
        return (ADebut == 0 || !EstCarMot(T.at(ADebut - 1))) && (AFin >= T.size() || !EstCarMot(T.at(AFin)));
    }

    QString FMotif;
    bool FRegex;
    bool FMotsEntiers;
    Qt::CaseSensitivity FCasse;
    QRegularExpression FExpression;
};

} // namespace

Tkv7SynEdit::Tkv7SynEdit(QWidget *AOwner) : QsciScintilla(AOwner) {
    // Puts the document in UTF-8, on which the byte arithmetic of Octet and Car relies.
    setUtf8(true);
    // The menu belongs to the owner widget when there is one, otherwise to the editor; Qt's parent
    // then deletes it.
    FMenu = new QMenu(AOwner ? AOwner : this);
    FMenu->setObjectName(QStringLiteral("MenuKvSynEdit"));
    struct TItem {
        const char *Caption;
        QKeySequence Raccourci;
        const char *Name;
    };
    // ClicMenu compares these key sequences to choose the command, so changing one here means
    // changing it there too.
    const TItem items[] = {{"&Ouvrir", QKeySequence(Qt::CTRL | Qt::Key_O), "itmOpen"},
                           {"&Saver", QKeySequence(Qt::CTRL | Qt::Key_S), "itmSave"},
                           {"Chercher", QKeySequence(Qt::CTRL | Qt::Key_F), "itmFind"},
                           {"Suivant", QKeySequence(Qt::Key_F3), "itmFindNext"},
                           {"Remplacer", QKeySequence(Qt::CTRL | Qt::Key_R), "itmReplace"}};
    for (const TItem &i : items) {
        QAction *a = FMenu->addAction(QString::fromUtf8(i.Caption));
        a->setObjectName(QLatin1String(i.Name));
        a->setShortcut(i.Raccourci);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a); // the shortcuts work while the editor has the focus
        // Passing this as context ends the connection with the editor, which matters because the
        // menu may belong to the owner and outlive it.
        connect(a, &QAction::triggered, this, [this, a] { ClicMenu(a); });
    }
}

Tkv7SynEdit::~Tkv7SynEdit() {
    // The dialog is created without a parent, so nothing else would free it. It is usually null
    // here, since DoSearchReplaceText already releases it after each run; a direct call of
    // SearchReplace can leave one.
    delete FConfirmReplaceDialog;
}

// Looks up by object name, such as "itmFind", and gives null for an unknown name.
QAction *Tkv7SynEdit::Item(const QString &AName) const {
    return FMenu->findChild<QAction *>(AName);
}

QStringList Tkv7SynEdit::FiltresFichiers() const {
    return {QStringLiteral("Fichier %1 (*.%2)").arg(FFileType, FFileExtension), QStringLiteral("Tous (*.*)")};
}

void Tkv7SynEdit::ClicMenu(QAction *AItem) {
    // Every item shares this handler: the shortcut tells them apart.
    try {
        const QKeySequence k = AItem->shortcut();
        if (k == QKeySequence(Qt::CTRL | Qt::Key_O))
            Ouvrir();
        else if (k == QKeySequence(Qt::CTRL | Qt::Key_S))
            Enregistrer();
        else if (k == QKeySequence(Qt::CTRL | Qt::Key_F))
            Chercher(false);
        else if (k == QKeySequence(Qt::Key_F3))
            Suivant();
        else if (k == QKeySequence(Qt::CTRL | Qt::Key_R))
            Chercher(true);
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

int Tkv7SynEdit::ExecuterDialogue(QDialog &ADialogue) {
    return ADialogue.exec();
}

void Tkv7SynEdit::Bip() {
    QApplication::beep();
}

void Tkv7SynEdit::Ouvrir() {
    QFileDialog d(parentWidget() ? parentWidget() : this);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(FFileExtension);
    d.setNameFilters(FiltresFichiers());
    // Cancelling leaves the editor's text untouched.
    if (ExecuterDialogue(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    ChargerFichier(d.selectedFiles().constFirst());
}

void Tkv7SynEdit::Enregistrer() {
    QFileDialog d(parentWidget() ? parentWidget() : this);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(FFileExtension);
    d.setNameFilters(FiltresFichiers());
    if (ExecuterDialogue(d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    EnregistrerFichier(d.selectedFiles().constFirst());
}

void Tkv7SynEdit::ChargerFichier(const QString &AFichier) {
    QFile f(AFichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(
            QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(AFichier, f.errorString()));
    const QByteArray octets = f.readAll();
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // held back for a next block.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8(octets);
    // The test must follow the assignment to texte, because the decoder converts, and notes
    // errors, when its result becomes a QString. One invalid sequence, such as a lone byte E9,
    // makes the whole file be read again as Latin-1, where each byte gives one character.
    if (utf8.hasError()) // an 8-bit file of a Windows workstation
        texte = QStringDecoder(QStringDecoder::Latin1)(octets);
    // A mark left in the text would become an invisible first character and shift the search
    // offsets by one.
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    setText(texte); // raises the editor's change signal
}

void Tkv7SynEdit::EnregistrerFichier(const QString &AFichier) {
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed save keeps
    // the previous file.
    QSaveFile f(AFichier);
    if (!f.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(AFichier, f.errorString()));
    // This is the UTF-8 byte-order mark, which ChargerFichier takes off again on loading.
    f.write("\xEF\xBB\xBF");
    f.write(text().toUtf8());
    // An error during the writes above also makes commit fail, so this single test covers them.
    if (!f.commit())
        throw EInOutError(
            QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(AFichier, f.errorString()));
}

// ---------------------------------------------------------------------------------------------
// Positions: Scintilla counts UTF-8 bytes, the search counts characters of text().

int Tkv7SynEdit::Octet(const QString &ATexte, int ACar) const {
    // The size of the encoded prefix is the byte position: in "é=1", character 2 is byte 3,
    // because "é" takes two bytes. The text must be the editor's current content, or the position
    // falls elsewhere.
    return int(QStringView(ATexte).left(ACar).toUtf8().size());
}

QByteArray Tkv7SynEdit::Octets(int ADebut, int AFin) const {
    QByteArray b = bytes(ADebut, AFin);
    if (b.endsWith('\0'))
        b.chop(1); // the terminator QScintilla adds
    return b;
}

int Tkv7SynEdit::Car(int AOctet) const {
    // The inverse of Octet: decodes the bytes before the position and counts characters, so byte 3
    // of "é=1" gives 2.
    return int(QString::fromUtf8(Octets(0, AOctet)).size());
}

int Tkv7SynEdit::SelDebut() const {
    return Car(int(SendScintilla(SCI_GETSELECTIONSTART)));
}
int Tkv7SynEdit::SelFin() const {
    return Car(int(SendScintilla(SCI_GETSELECTIONEND)));
}
int Tkv7SynEdit::Caret() const {
    return Car(int(SendScintilla(SCI_GETCURRENTPOS)));
}

void Tkv7SynEdit::Selectionner(int AAncre, int ACaret) {
    const QString t = text();
    // Argument order sets the direction: the caret lands on the second position, and a search that
    // goes on from the caret starts there. The cast to long selects the SendScintilla overload
    // with two numbers.
    SendScintilla(SCI_SETSEL, Octet(t, AAncre), long(Octet(t, ACaret)));
}

QString Tkv7SynEdit::TexteSelectionne() const {
    return selectedText();
}

QString Tkv7SynEdit::MotAuCurseur() const {
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    // The last argument restricts the move to word characters, so both positions stay equal when
    // the caret touches no word.
    const long debut = SendScintilla(SCI_WORDSTARTPOSITION, pos, long(true));
    const long fin = SendScintilla(SCI_WORDENDPOSITION, pos, long(true));
    if (fin <= debut)
        return QString();
    return QString::fromUtf8(Octets(int(debut), int(fin)));
}

// Replaces through Scintilla's target range, leaving the selection to the caller. ATexte must
// still be the text before the change, since both ends are converted from it; the length is passed
// explicitly and counts bytes, not characters.
void Tkv7SynEdit::Remplacer(const QString &ATexte, int ADebut, int AFin, const QString &ANouveau) {
    const QByteArray nouveau = ANouveau.toUtf8();
    SendScintilla(SCI_SETTARGETSTART, Octet(ATexte, ADebut));
    SendScintilla(SCI_SETTARGETEND, Octet(ATexte, AFin));
    SendScintilla(SCI_REPLACETARGET, uintptr_t(nouveau.size()), nouveau.constData());
}

// ---------------------------------------------------------------------------------------------
// Search and replace

int Tkv7SynEdit::SearchReplace(const QString &ASearch, const QString &AReplace, int AOptions) {
    if (ASearch.isEmpty())
        return 0;
    const TChercheur chercheur(ASearch, AOptions, gbSearchRegex);
    QString t = text();
    const int selDebut = SelDebut(), selFin = SelFin();
    const bool arriere = AOptions & ssoBackwards;
    // An empty selection is ignored and the whole text is searched.
    const bool selection = (AOptions & ssoSelectedOnly) && selDebut != selFin;
    int debut = selection ? selDebut : 0;
    int fin = selection ? selFin : int(t.size());
    // The caret moves one bound, depending on direction: with 100 characters, no selection and the
    // caret at 40, a forward search covers 40 to 100 and a backward one 0 to 40.
    if (!(AOptions & ssoEntireScope)) {
        const int caret = std::clamp(Caret(), debut, fin);
        (arriere ? fin : debut) = caret;
    }
    const bool remplacer = AOptions & ssoReplace;
    const bool tous = AOptions & ssoReplaceAll;
    bool demander = AOptions & ssoPrompt;

    int trouvees = 0;
    // Groups the replacements of one run so that a single undo reverts them all.
    if (remplacer)
        beginUndoAction();
    try {
        TOccurrence o;
        while (arriere ? chercheur.Precedente(t, debut, fin, o) : chercheur.Suivante(t, debut, fin, o)) {
            // Counts occurrences found, not replaced: a skipped or cancelled one counts too, which
            // keeps DoSearchReplaceText from beeping.
            ++trouvees;
            // The occurrence is selected: the user sees it, and a search ends on it.
            if (arriere)
                Selectionner(o.Fin, o.Debut);
            else
                Selectionner(o.Debut, o.Fin);
            if (!remplacer)
                break;
            ensureCursorVisible();
            TSynReplaceAction action = raReplace;
            if (demander) {
                action = ConfirmerRemplacement(ASearch, AReplace, o.Debut);
                if (action == raCancel)
                    break;
                // Stops the questions for the rest of the run; this occurrence is replaced too, as
                // the action is not raSkip.
                if (action == raReplaceAll)
                    demander = false;
            }
            if (action == raSkip) {
                (arriere ? fin : debut) = arriere ? o.Debut : o.Fin;
            } else {
                const QString nouveau = chercheur.Remplacement(o, AReplace);
                // The editor is changed before t, because Remplacer needs the old text to compute
                // byte positions. The same change is then made in t, so that later offsets remain
                // valid.
                Remplacer(t, o.Debut, o.Fin, nouveau);
                t.replace(o.Debut, o.Fin - o.Debut, nouveau);
                const int apres = o.Debut + int(nouveau.size());
                Selectionner(arriere ? o.Debut : apres, arriere ? o.Debut : apres);
                if (arriere) {
                    // Going backwards, the changed text lies beyond the new end, so no other bound
                    // needs shifting.
                    fin = o.Debut;
                } else {
                    // The end follows the change in length, and the search resumes after the
                    // inserted text so that it is not matched again. Replacing "a" by "aa" in
                    // "aba": the first match 0 to 1 gives apres 2, fin 3 + 2 - 1 = 4 and debut 2.
                    fin += apres - o.Fin;
                    debut = apres;
                }
            }
            if (!tous)
                break;
        }
    } catch (...) {
        // Closes the undo group before passing the error on; left open, it would absorb the user's
        // later edits.
        if (remplacer)
            endUndoAction();
        throw;
    }
    if (remplacer)
        endUndoAction();
    return trouvees;
}

TSynReplaceAction Tkv7SynEdit::ConfirmerRemplacement(const QString &ASearch, const QString &AReplace,
                                                     int ADebut) {
    // Identical texts need no question; skipping lets the loop move past each occurrence without a
    // dialog.
    if (ASearch == AReplace)
        return raSkip;
    // The text is read afresh because earlier replacements of the same run may have moved the byte
    // positions.
    const long pos = Octet(text(), ADebut);
    const QPoint point =
        viewport()->mapToGlobal(QPoint(int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, pos)),
                                       int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, pos))));
    const int ligne = int(SendScintilla(SCI_LINEFROMPOSITION, pos));
    const int hauteur = int(SendScintilla(SCI_TEXTHEIGHT, ligne));
    // Created on the first question and reused for the following ones of the run.
    if (!FConfirmReplaceDialog)
        FConfirmReplaceDialog = new TKv7ConfirmReplaceDialog;
    const QRect zone(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    // Gives the dialog the visible editor area and the top and bottom of the occurrence's line,
    // all in screen coordinates.
    FConfirmReplaceDialog->PrepareShow(zone, point.x(), point.y(), point.y() + hauteur, ASearch);
    switch (ExecuterDialogue(*FConfirmReplaceDialog)) {
    case TKv7ConfirmReplaceDialog::mrYes:
        return raReplace;
    case TKv7ConfirmReplaceDialog::mrNo:
        return raSkip;
    case TKv7ConfirmReplaceDialog::mrYesToAll:
        return raReplaceAll;
    // Any other result, such as closing the box, ends the run; replacements already made remain.
    default:
        return raCancel;
    }
}

void Tkv7SynEdit::DoSearchReplaceText(bool AReplace, bool ABackwards) {
    if (AReplace ? gsReplaceText.isEmpty() : gsSearchText.isEmpty())
        return;
    // A replacement from the menu goes through all occurrences and asks for each until the user
    // answers yes to all.
    int options = AReplace ? (ssoPrompt | ssoReplace | ssoReplaceAll) : 0;
    if (ABackwards)
        options |= ssoBackwards;
    if (gbSearchCaseSensitive)
        options |= ssoMatchCase;
    if (!FSearchFromCaret)
        options |= ssoEntireScope;
    if (gbSearchSelectionOnly)
        options |= ssoSelectedOnly;
    if (gbSearchWholeWords)
        options |= ssoWholeWord;
    // Frees the confirmation box when the function is left, by return or by exception. The member
    // is held by reference, so resetting it to null makes the next run create a new box.
    struct TLiberation {
        TKv7ConfirmReplaceDialog *&Dialogue;
        ~TLiberation() {
            delete Dialogue;
            Dialogue = nullptr;
        }
    } liberation{FConfirmReplaceDialog};
    if (SearchReplace(gsSearchText, gsReplaceText, options) == 0) {
        Bip();
        // Drops the selection at its edge in the search direction: with 10 to 13 selected, a
        // fruitless forward search leaves the caret at 13, a backward one at 10.
        const int p = ABackwards ? SelDebut() : SelFin();
        Selectionner(p, p);
    }
}

void Tkv7SynEdit::Chercher(bool ARemplacer) {
    // Remembered for Suivant, which repeats a search or a replacement accordingly; it is set even
    // if the dialog is then cancelled.
    flgreplace = ARemplacer;
    Tkv7TextSearchDialog d(parentWidget() ? parentWidget() : this);
    d.SetReplaceVisible(ARemplacer);
    d.SetSearchBackwards(gbSearchBackwards);
    d.SetSearchCaseSensitive(gbSearchCaseSensitive);
    d.SetSearchFromCursor(gbSearchFromCaret);
    d.SetSearchInSelectionOnly(gbSearchSelectionOnly);
    d.SetSearchText(gsSearchText);
    // A selection within one line is proposed first, then the word at the caret; failing both, the
    // previous search text set above stays.
    if (hasSelectedText() && SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONSTART)) ==
                                 SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETSELECTIONEND))) {
        d.SetSearchText(selectedText());
    } else {
        const QString mot = MotAuCurseur();
        if (!mot.isEmpty())
            d.SetSearchText(mot);
    }
    d.SetSearchTextHistory(gsSearchTextHistory);
    if (ARemplacer) {
        d.SetReplaceText(gsReplaceText);
        d.SetReplaceTextHistory(gsReplaceTextHistory);
    }
    d.SetSearchWholeWords(gbSearchWholeWords);
    // The box starts unticked at each opening, while gbSearchRegex keeps the last accepted choice
    // for Suivant.
    d.SetSearchRegularExpression(false);
    // Cancelling returns before the options and texts are stored, so the previous ones stay in
    // force.
    if (ExecuterDialogue(d) != QDialog::Accepted)
        return;
    gbSearchBackwards = d.SearchBackwards();
    gbSearchCaseSensitive = d.SearchCaseSensitive();
    gbSearchFromCaret = d.SearchFromCursor();
    gbSearchSelectionOnly = d.SearchInSelectionOnly();
    gbSearchWholeWords = d.SearchWholeWords();
    gbSearchRegex = d.SearchRegularExpression();
    gsSearchText = d.SearchText();
    gsSearchTextHistory = d.SearchTextHistory();
    if (ARemplacer) {
        gsReplaceText = d.ReplaceText();
        gsReplaceTextHistory = d.ReplaceTextHistory();
    }
    // The first run honours the dialog's choice of starting point. If the search raises, the line
    // that switches to the caret is not reached and this choice stays.
    FSearchFromCaret = gbSearchFromCaret;
    if (!gsSearchText.isEmpty()) {
        DoSearchReplaceText(ARemplacer, gbSearchBackwards);
        FSearchFromCaret = true; // the next search goes on from the caret
    }
}

void Tkv7SynEdit::Suivant() {
    DoSearchReplaceText(flgreplace, gbSearchBackwards);
}

// ---------------------------------------------------------------------------------------------

void Tkv7SynEdit::contextMenuEvent(QContextMenuEvent *e) {
    FMenu->popup(e->globalPos());
    // The base class is not called, so its own context menu does not appear.
    e->accept();
}

void Tkv7SynEdit::wheelEvent(QWheelEvent *e) {
    // Equality, not a bit test: Ctrl with Shift fails here and reaches the next branch. A purely
    // horizontal movement has d = 0 and is consumed without zooming.
    if (e->modifiers() == Qt::ControlModifier) {
        const int d = e->angleDelta().y();
        if (d > 0)
            zoomIn();
        else if (d < 0)
            zoomOut();
        e->accept();
        return;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        // Only Ctrl alone zooms: with other keys the wheel scrolls.
        QWheelEvent sansCtrl(e->position(), e->globalPosition(), e->pixelDelta(), e->angleDelta(),
                             e->buttons(), e->modifiers() & ~Qt::ControlModifier, e->phase(), e->inverted());
        QsciScintilla::wheelEvent(&sansCtrl);
        // The base class marked the copy, so its verdict is carried back to the real event, which
        // Qt consults to decide whether the parent gets it.
        e->setAccepted(sansCtrl.isAccepted());
        return;
    }
    QsciScintilla::wheelEvent(e);
}
