#pragma once
// The prompt dialog: one question with a list of answers shown as radio buttons, which may also
// all be unchecked. prompt() opens it modally through the window registry and returns
// the number of the answer checked when the user pressed Ok (1 for the first), or -1.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Exception.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;

// One answer: its text and its number.
struct TPrompt {
    QString Fprompt;
    int FResult = 0;
};
using TPrompts = std::vector<TPrompt>;
using PPrompts = TPrompts *;

class TPromptInfoParams : public TCustomInfoParams {
public:
    explicit TPromptInfoParams(IInfoParamsFrame *aFrame = nullptr);
    // Copies the caption, the question, the answers pointer (never the array) and the result.
    void assign(const TCustomInfoParams &info) override;

    QString FTitre;
    QString FQuestion;
    PPrompts Fprompts = nullptr; // the caller's answers, not copied
    int FResult = -1;            // the chosen answer's number, -1 for none
};

// The frame of the dialog: the question and one radio button per answer.
class TFrKvPrompt : public TFrBaseFiche {
public:
    explicit TFrKvPrompt(QWidget *aOwner);

    TPromptInfoParams *InfoParams() const {
        return static_cast<TPromptInfoParams *>(TFrBaseFiche::InfoParams());
    }
    void CreateFrame() override;
    // Ok pressed: nothing is saved.
    void BoutonOk() override;
    void Actualiser(const TGUID &AId) override {}
    const QList<QRadioButton *> &Checks() const { return Fchecks; }
    QLabel *Question() const { return FQuestion; }
    TLayoutGroup *grpCheck() const { return FgrpCheck; }

private:
    void ChoixModifie(QRadioButton *ABox);
    void SynchroniserChoix();

    QLabel *FQuestion;
    TLayoutGroup *FgrpCheck;
    QList<QRadioButton *> Fchecks;
};

// The dialog window hosting the frame, with Annuler and Ok.
class TFoKvPrompt : public TFoBase {
public:
    explicit TFoKvPrompt(QWidget *aOwner = nullptr);

    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
    TFrKvPrompt *PromptFrame() { return static_cast<TFrKvPrompt *>(GetFrame()); }
    QPushButton *btCancel() const { return FbtCancel; }

private:
    QPushButton *FbtCancel;
};

// Asks Atitre/AQuestion with the answers; the chosen answer's number or -1.
int prompt(const QString &Atitre, const QString &AQuestion, const QStringList &answers);
