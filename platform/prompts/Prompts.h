#pragma once
// The one way the program asks the user something or tells them something: every message box
// goes through here. The default answers with a modal message box; tests install a script of
// answers and see every question that was not expected.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QWidget;

// OpenFile and SaveFile choose a file: Text holds the filter ("Fichiers CSV (*.csv)"), Input the
// proposed path, replaced by the chosen one on OK. OpenFiles chooses several existing files: the
// same filter, Inputs receives the chosen paths on OK.
enum class TPromptKind { Error, Warning, Confirmation, Information, OpenFile, SaveFile, OpenFiles };

// Buttons offered (added together).
// pbAll: yes, and the same answer for every further case of the question.
enum TPromptButton { pbOK = 1, pbYes = 2, pbNo = 4, pbCancel = 8, pbAll = 16, pbIgnore = 32 };
constexpr int pbYesNo = pbYes | pbNo;
constexpr int pbYesNoCancel = pbYes | pbNo | pbCancel;

enum class TPromptResult { None, OK, Cancel, Yes, No, All, Ignore };

struct TPromptRequest {
    TPromptKind Kind = TPromptKind::Information;
    QString Text;
    int Buttons = pbOK;
    // A question that asks for a line of text: the proposed text, replaced by the answer on OK.
    QString *Input = nullptr;
    QString Caption;
    // A form of several lines of text: one field per label, the proposed texts replaced by the
    // answers on OK.
    QStringList Labels;
    QStringList *Inputs = nullptr;
};

using TPromptHandler = std::function<TPromptResult(const TPromptRequest &)>;

namespace Prompts {
// Shows the question and answers the button chosen; closing the box answers Cancel (No when
// there is no Cancel button, Ignore when there is an Ignore button, OK for a box with OK only).
TPromptResult Ask(TPromptKind AKind, const QString &AText, int AButtons);
TPromptResult Confirm(const QString &AText, int AButtons = pbYesNo);
void ShowError(const QString &AText);
void ShowWarning(const QString &AText);
void ShowInformation(const QString &AText);
// Asks for a line of text under a caption; AValue holds the proposed text and receives the
// answer. False when the user cancels (AValue unchanged).
bool InputText(const QString &ACaption, const QString &APrompt, QString &AValue);
// Asks for several lines of text in one form under a caption: one labelled field per label, with
// OK and Cancel; AValues holds the proposed texts (a missing one is empty) and receives the
// answers, one per label. False when the user cancels (AValues unchanged). InputText is its
// one-field case as the user sees it.
bool InputForm(const QString &ACaption, const QStringList &ALabels, QStringList &AValues);
// Asks for an existing file to open, or for the file to save to (the user confirms replacing one
// that exists), under a caption, with a filter of file kinds ("Fichiers CSV (*.csv);;Tous les
// fichiers (*)"); APath holds the proposed folder or file and receives the chosen path. False
// when the user cancels (APath unchanged).
bool ChoisirFichierOuvrir(const QString &ACaption, const QString &AFiltre, QString &APath);
bool ChoisirFichierEnregistrer(const QString &ACaption, const QString &AFiltre, QString &APath);
// Asks for one or more existing files to open; APaths receives the chosen paths in the order the
// user chose them. False when the user cancels or chooses none (APaths unchanged).
bool ChoisirFichiersOuvrir(const QString &ACaption, const QString &AFiltre, QStringList &APaths);

// Replaces the way questions are shown; an empty handler restores the message boxes.
void SetHandler(TPromptHandler AHandler);

// What a box shows of a long message: its first sentences (the server's error up to its DETAIL,
// CONTEXT or statement lines, at most a few lines) in APhrase, and the whole text in ADetails,
// which the box keeps behind its "Détails" button. A short message is its own phrase, with no
// details.
void SeparerDetails(const QString &ATexte, QString &APhrase, QString &ADetails);
} // namespace Prompts

// A script of answers for tests: while it lives, each question takes the next answer. A
// question with no answer left is recorded in Unexpected() and answered Cancel (or OK for a box
// that has only OK).
class TScriptedPrompts {
public:
    explicit TScriptedPrompts(QList<TPromptResult> AAnswers = {});
    ~TScriptedPrompts();
    TScriptedPrompts(const TScriptedPrompts &) = delete;
    TScriptedPrompts &operator=(const TScriptedPrompts &) = delete;

    void Add(TPromptResult AAnswer) { FAnswers.append(AAnswer); }
    // The text typed at the next question that asks for one, or the path chosen at the next file
    // chooser (with the answer OK given by Add). A form takes one text per field, in order, while
    // texts remain; a field left without one keeps its proposed text.
    void AddText(const QString &AText) { FTexts.append(AText); }
    // The paths chosen at the next chooser of several files (with the answer OK given by Add).
    void AddFichiers(const QStringList &APaths) { FFichiers.append(APaths); }
    // Every question asked, in order.
    const QList<TPromptRequest> &Asked() const { return FAsked; }
    const QList<TPromptRequest> &Unexpected() const { return FUnexpected; }
    int Remaining() const { return int(FAnswers.size()); }

private:
    QList<TPromptResult> FAnswers;
    QList<QString> FTexts;
    QList<QStringList> FFichiers;
    QList<TPromptRequest> FAsked;
    QList<TPromptRequest> FUnexpected;
};
