/*
 * Turns each question into a TPromptRequest and gives it to the installed handler or, without one,
 * to ShowBox. ShowBox picks a file chooser by the kind, then a text form when the request points
 * to strings, and otherwise a message box. The functions that ask for text or paths let the
 * request point to a local copy and write it back only after OK, which is how a cancel leaves the
 * caller's value alone. The handler is the one state shared by all questions; TScriptedPrompts
 * occupies it from its constructor to its destructor.
 */
#include "platform/prompts/Prompts.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <memory>

namespace {

// Created at the first call, so it can be used whatever the order in which other files' globals
// are initialised. An empty function means that the boxes are shown.
TPromptHandler &Handler() {
    static TPromptHandler handler;
    return handler;
}

// The order of the tests is the priority: pbYesNo gives No, while pbYesNoCancel gives Cancel.
TPromptResult DismissResult(int buttons) {
    if (buttons & pbCancel)
        return TPromptResult::Cancel;
    if (buttons & pbNo)
        return TPromptResult::No;
    if (buttons & pbIgnore)
        return TPromptResult::Ignore;
    return TPromptResult::OK;
}

// The request must carry the pointer that fits its kind: Inputs for OpenFiles, Input for the two
// others. Text is used as the name filter.
TPromptResult ShowFileDialog(const TPromptRequest &r) {
    QFileDialog dialog(QApplication::activeWindow(), r.Caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(r.Text);
    if (r.Kind == TPromptKind::SaveFile) {
        // AnyFile lets the user type the name of a file that does not exist yet.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else if (r.Kind == TPromptKind::OpenFiles) {
        // This branch returns by itself, because the code after the chain reads Input, which is
        // null for this kind.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return TPromptResult::Cancel;
        *r.Inputs = dialog.selectedFiles();
        return TPromptResult::OK;
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QFileInfo propose(*r.Input);
    // An existing folder is just opened. Anything else is taken as a file: for "/data/a.csv" the
    // chooser opens "/data" with "a.csv" filled in, even if that file does not exist.
    if (!r.Input->isEmpty()) {
        if (propose.isDir()) {
            dialog.setDirectory(propose.absoluteFilePath());
        } else {
            dialog.setDirectory(propose.absolutePath());
            dialog.selectFile(propose.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return TPromptResult::Cancel;
    *r.Input = dialog.selectedFiles().constFirst();
    return TPromptResult::OK;
}

// The dialog of the text questions: one labelled line per field, OK and Cancel.
bool ShowFormDialog(const QString &ACaption, const QStringList &ALabels, QStringList &AValues) {
    // Runs modally over the active window; the fields belong to the dialog and go away with it
    // when the function returns.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ACaption);
    auto *form = new QFormLayout(&dialog);
    QList<QLineEdit *> lignes;
    for (qsizetype i = 0; i < ALabels.size(); ++i) {
        // A label without a proposed value gets an empty field, so the two lists may differ in
        // length.
        auto *e = new QLineEdit(i < AValues.size() ? AValues.at(i) : QString(), &dialog);
        e->setMinimumWidth(320);
        form->addRow(ALabels.at(i), e);
        lignes << e;
    }
    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(boutons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(boutons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only after OK. The list is rebuilt with one value per label, in label order.
    AValues.clear();
    for (const QLineEdit *e : std::as_const(lignes))
        AValues << e->text();
    return true;
}

TPromptResult ShowBox(const TPromptRequest &r) {
    // Tested before the pointers: file requests carry Input or Inputs too and would otherwise open
    // as text forms.
    if (r.Kind == TPromptKind::OpenFile || r.Kind == TPromptKind::SaveFile ||
        r.Kind == TPromptKind::OpenFiles)
        return ShowFileDialog(r);
    if (r.Inputs)
        return ShowFormDialog(r.Caption, r.Labels, *r.Inputs) ? TPromptResult::OK : TPromptResult::Cancel;
    if (r.Input) {
        // A single line of text is a form of one field, with the question as its label. An
        // accepted form returns one value per label, so constFirst has something to read.
        QStringList valeurs{*r.Input};
        if (!ShowFormDialog(r.Caption, {r.Text}, valeurs))
            return TPromptResult::Cancel;
        *r.Input = valeurs.constFirst();
        return TPromptResult::OK;
    }
    QMessageBox box(QApplication::activeWindow());
    switch (r.Kind) {
    case TPromptKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Erreur"));
        break;
    case TPromptKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Avertissement"));
        break;
    case TPromptKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirmation"));
        break;
    // The file kinds have already returned above; they are listed so that the switch names each
    // value of the enum.
    case TPromptKind::Information:
    case TPromptKind::OpenFile:
    case TPromptKind::SaveFile:
    case TPromptKind::OpenFiles:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    }
    QString phrase, details;
    Prompts::SeparerDetails(r.Text, phrase, details);
    box.setText(phrase);
    if (!details.isEmpty()) {
        // The technical part stays at hand without pushing the buttons off the screen.
        box.setDetailedText(details);
        // setDetailedText has just added its own button, with the action role. The loop comes
        // before the answer buttons are added and finds it by that role.
        for (QAbstractButton *b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole) {
                b->setText(QStringLiteral("Détails"));
                // After the box's own handler, which writes its label on every click.
                auto ouvert = std::make_shared<bool>(false);
                // The flag is shared with the lambda because it must outlive this block. The
                // details start closed, so the first click sets it to true and the label offers to
                // hide them.
                QObject::connect(b, &QAbstractButton::clicked, b, [b, ouvert] {
                    *ouvert = !*ouvert;
                    b->setText(*ouvert ? QStringLiteral("Masquer les détails") : QStringLiteral("Détails"));
                });
            }
    }
    struct B {
        int flag;
        QMessageBox::StandardButton std;
        const char *text;
        TPromptResult result;
    };
    // One row ties a request flag to its Qt button, its label and its result. A new button needs a
    // row here, or it would be neither shown nor recognised.
    static const B buttons[] = {{pbYes, QMessageBox::Yes, "&Oui", TPromptResult::Yes},
                                {pbNo, QMessageBox::No, "&Non", TPromptResult::No},
                                {pbAll, QMessageBox::YesToAll, "&Tous", TPromptResult::All},
                                {pbOK, QMessageBox::Ok, "OK", TPromptResult::OK},
                                {pbCancel, QMessageBox::Cancel, "Annuler", TPromptResult::Cancel},
                                {pbIgnore, QMessageBox::Ignore, "Ignorer", TPromptResult::Ignore}};
    for (const B &b : buttons)
        if (r.Buttons & b.flag)
            box.addButton(b.std)->setText(QString::fromUtf8(b.text));
    const int chosen = box.exec();
    // exec returns the value of the standard button, looked up in the same table. A value that
    // matches no row is treated as a dismissal.
    for (const B &b : buttons)
        if (chosen == b.std)
            return b.result;
    return DismissResult(r.Buttons);
}

} // namespace

namespace Prompts {

TPromptResult Ask(TPromptKind AKind, const QString &AText, int AButtons) {
    TPromptRequest r;
    r.Kind = AKind;
    r.Text = AText;
    // A mask of 0 becomes OK, so there is always a button to leave the box with.
    r.Buttons = AButtons ? AButtons : int(pbOK);
    if (Handler())
        return Handler()(r);
    return ShowBox(r);
}

TPromptResult Confirm(const QString &AText, int AButtons) {
    return Ask(TPromptKind::Confirmation, AText, AButtons);
}
// Keeps lines up to the first technical one, at most eight, then limits the result to 600
// characters. "Erreur" followed by a line "DETAIL: x" gives the phrase "Erreur" and the whole text
// as details.
void SeparerDetails(const QString &ATexte, QString &APhrase, QString &ADetails) {
    constexpr int LignesMax = 8;
    constexpr int LongueurMax = 600;
    // Line ends are unified first, so that no carriage return stays at the end of a line.
    const QString texte = QString(ATexte).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    // Where the server's error goes on with what only the log needs.
    static const QRegularExpression technique(
        QStringLiteral(
            "^\\s*((DETAIL|DÉTAIL|HINT|ASTUCE|CONTEXT|CONTEXTE|QUERY|REQUÊTE|STATEMENT|INSTRUCTION|"
            "LINE \\d+|LIGNE \\d+)\\s*:|PL/pgSQL function|fonction PL/pgSQL|SQL statement|"
            "instruction SQL|Requête\\s*:)"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Ends as the number of lines kept: a ten-line message with no technical line stops at 8 and
    // counts as cut.
    int fin = 0;
    while (fin < lignes.size() && fin < LignesMax && !technique.match(lignes[fin]).hasMatch())
        ++fin;
    QString phrase = lignes.mid(0, fin).join(QLatin1Char('\n')).trimmed();
    // Decided before the phrase is shortened, since its length would no longer tell afterwards.
    const bool coupe = fin < lignes.size() || phrase.size() > LongueurMax;
    if (phrase.size() > LongueurMax)
        phrase = phrase.left(LongueurMax).trimmed() + QStringLiteral("…");
    // Happens when the very first line is technical or only blank lines precede it; the box then
    // shows the start of the whole text rather than nothing.
    if (phrase.isEmpty())
        phrase = texte.trimmed().left(LongueurMax);
    // An uncut message keeps its own line ends. Empty details tell ShowBox to add no details
    // button.
    APhrase = coupe ? phrase : ATexte.trimmed();
    ADetails = coupe ? texte.trimmed() : QString();
}

void ShowError(const QString &AText) {
    Ask(TPromptKind::Error, AText, pbOK);
}
void ShowWarning(const QString &AText) {
    Ask(TPromptKind::Warning, AText, pbOK);
}
void ShowInformation(const QString &AText) {
    Ask(TPromptKind::Information, AText, pbOK);
}

bool InputText(const QString &ACaption, const QString &APrompt, QString &AValue) {
    // The box or handler writes into this copy, so AValue changes only on OK.
    QString value = AValue;
    // The values follow the order of the fields in TPromptRequest; a field inserted there shifts
    // each of these lists.
    TPromptRequest r{TPromptKind::Information, APrompt, pbOK | pbCancel, &value, ACaption, {}, nullptr};
    // Goes to the handler directly, as Ask has no way to pass a pointer for the answer.
    const TPromptResult answer = Handler() ? Handler()(r) : ShowBox(r);
    if (answer != TPromptResult::OK)
        return false;
    AValue = value;
    return true;
}

bool InputForm(const QString &ACaption, const QStringList &ALabels, QStringList &AValues) {
    // Brings the list to exactly one value per label: three labels with one value give that value
    // and two empty ones, and values beyond the labels are dropped. A scripted handler counts the
    // fields by this size.
    QStringList valeurs = AValues.mid(0, ALabels.size());
    while (valeurs.size() < ALabels.size())
        valeurs << QString();
    TPromptRequest r{
        TPromptKind::Information, QString(), pbOK | pbCancel, nullptr, ACaption, ALabels, &valeurs};
    const TPromptResult answer = Handler() ? Handler()(r) : ShowBox(r);
    if (answer != TPromptResult::OK)
        return false;
    AValues = valeurs;
    return true;
}

namespace {
// Shared by the open and save choosers. The filter travels in the request's Text.
bool ChoisirFichierPrompt(TPromptKind AKind, const QString &ACaption, const QString &AFiltre,
                          QString &APath) {
    QString chemin = APath;
    TPromptRequest r{AKind, AFiltre, pbOK | pbCancel, &chemin, ACaption, {}, nullptr};
    const TPromptResult answer = Handler() ? Handler()(r) : ShowBox(r);
    // An OK without a path, as a handler may give, counts as a cancel.
    if (answer != TPromptResult::OK || chemin.isEmpty())
        return false;
    APath = chemin;
    return true;
}
} // namespace

bool ChoisirFichierOuvrir(const QString &ACaption, const QString &AFiltre, QString &APath) {
    return ChoisirFichierPrompt(TPromptKind::OpenFile, ACaption, AFiltre, APath);
}

bool ChoisirFichierEnregistrer(const QString &ACaption, const QString &AFiltre, QString &APath) {
    return ChoisirFichierPrompt(TPromptKind::SaveFile, ACaption, AFiltre, APath);
}

bool ChoisirFichiersOuvrir(const QString &ACaption, const QString &AFiltre, QStringList &APaths) {
    // Starts empty: this chooser proposes no path, and an OK that leaves the list empty is treated
    // as a cancel.
    QStringList chemins;
    TPromptRequest r{TPromptKind::OpenFiles, AFiltre, pbOK | pbCancel, nullptr, ACaption, {}, &chemins};
    const TPromptResult answer = Handler() ? Handler()(r) : ShowBox(r);
    if (answer != TPromptResult::OK || chemins.isEmpty())
        return false;
    APaths = chemins;
    return true;
}

// Replaces the current handler without keeping it; a caller that needs it back must install it
// again.
void SetHandler(TPromptHandler AHandler) {
    Handler() = std::move(AHandler);
}

} // namespace Prompts

TScriptedPrompts::TScriptedPrompts(QList<TPromptResult> AAnswers) : FAnswers(std::move(AAnswers)) {
    // The handler captures this object's address, which is why the class cannot be copied and the
    // destructor must remove the handler.
    Prompts::SetHandler([this](const TPromptRequest &r) {
        // The recorded copy keeps the caller's Input and Inputs pointers, which lead to locals of
        // the asking function. Once the question has returned, read only the other fields.
        FAsked.append(r);
        // A text is used up whatever the answer, even a Cancel. A single-file chooser takes its
        // path from the same list.
        if (r.Input && !FTexts.isEmpty())
            *r.Input = FTexts.takeFirst();
        // Several-file choosers have their own list, so their paths never mix with the texts meant
        // for form fields.
        if (r.Kind == TPromptKind::OpenFiles) {
            if (r.Inputs && !FFichiers.isEmpty())
                *r.Inputs = FFichiers.takeFirst();
        } else if (r.Inputs) {
            for (qsizetype i = 0; i < r.Inputs->size() && !FTexts.isEmpty(); ++i)
                (*r.Inputs)[i] = FTexts.takeFirst();
        }
        if (FAnswers.isEmpty()) {
            FUnexpected.append(r);
            // InputText and the choosers offer OK and Cancel, a mask of 9, so without a scripted
            // answer they are cancelled.
            return r.Buttons == pbOK ? TPromptResult::OK : TPromptResult::Cancel;
        }
        return FAnswers.takeFirst();
    });
}

TScriptedPrompts::~TScriptedPrompts() {
    // Goes back to the message boxes, not to a handler set earlier, so two scripts cannot be
    // nested.
    Prompts::SetHandler({});
}
