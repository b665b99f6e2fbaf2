#pragma once
// The Pascal script editor and debugger: a code window with breakpoints (with conditions), the
// executable lines of the last run and the active line in its gutter, completion of what the
// engine offers, a run that stops at breakpoints and steps into, over and out of routines, stop,
// evaluation of expressions in the paused routine, a list of watched expressions, and trees of
// everything the engine offers (functions, classes, types, variables, constants) to drop into the
// text. A paused run waits in a nested event loop: the rest of the program keeps working.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "kit/Kv7SynEdit.h"
#include "kit/KvDeferredClick.h"
#include "platform/pascal/PascalScript.h"

#include <QtCore/QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TBar;
class TBarButton;
class TBarCombo;
class TBarManager;
class TKvScriptPascal;
class TStatusBar;
class TFrScriptPascal;

enum TScriptStepMode { ssmNone, ssmStepTraceInto, ssmStepOver, ssmStepReturn };

// One breakpoint: a marker of the code window (it follows the line through edits), an optional
// condition, and the special condition "F4" of a run to the cursor.
struct TScriptPointArret {
    int Marqueur = -1;
    QString Condition;
    bool Actif = true;
    QString Erreur; // why the condition did not evaluate, at its last evaluation
    bool Special() const { return Condition == QLatin1String("F4"); }
};

// The code window: the kit's editor with the Pascal lexer, the gutter marks and the drops of text
// drag objects.
class TKvCodeWindow : public Tkv7SynEdit {
public:
    explicit TKvCodeWindow(TFrScriptPascal *AFrame);

    // Margin markers.
    static constexpr int MarqueArret = 1;
    static constexpr int MarqueCondition = 2;
    static constexpr int MarqueExecutable = 3;
    static constexpr int MarqueActive = 4;
    static constexpr int MarqueLigneActive = 5;

    // The active line (-1: none), 0-based.
    void SetActiveLine(int ALigne);
    int ActiveLine() const { return FLigneActive; }
    // Marks, in the gutter, the lines (0-based) a statement starts on.
    void MarquerExecutables(const QSet<int> &ALignes);
    bool EstMarqueeExecutable(int ALigne) const;
    // The 0-based caret line and column.
    int LigneCurseur() const;
    int ColonneCurseur() const;
    void PlacerCurseur(int ALigne, int AColonne);

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    TFrScriptPascal *FFrame;
    int FLigneActive = -1;
};

class TFrScriptPascal : public TFrBaseFiche {
public:
    explicit TFrScriptPascal(QWidget *aOwner);
    ~TFrScriptPascal() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    void BoutonOk() override;
    void BoutonCancel(TCloseAction &Action) override;

    // ---- bar commands ----
    void LancbClick(); // the language combo changed
    void OpenScriptBClick();
    bool SaveScriptBClick();
    void RunScriptBClick(TScriptStepMode AMode = ssmNone);
    void RunToCursorBClick();
    void StepScriptBClick() { RunScriptBClick(ssmStepTraceInto); }
    void StepOverScriptBClick() { RunScriptBClick(ssmStepOver); }
    void StepReturnScriptBClick() { RunScriptBClick(ssmStepReturn); }
    void StopScriptBClick();
    void EvaluateBClick();
    void BreakPointBClick();
    void ResetBClick();
    void btFullScreenClick();
    // Adds the code window's selection to the watches (nothing for an empty selection).
    void AjouterSuiviSelection();

    // ---- trees ----
    void DxTreeDataTabChanged(int AIndex);
    void TreeDblClick(QTreeWidget *ATree);
    // Makes the drag object of the selected nodes; false when nothing is selected.
    bool TreeStartDrag(QTreeWidget *ATree);
    // Inserts the texts of a drag object, one per line, at the caret.
    void DeposerTextes(const TTextDragObject &ADrag);
    const TTextDragObject *DragObject() const { return FDrag.get(); }
    QTreeWidget *Arbre(int AIndex) const { return FArbres.at(size_t(AIndex)); }
    QTabWidget *TreeData() const { return FTreeData; }
    bool DescriptionConstruite() const { return FDescriptionFaite; }

    // ---- breakpoints and watches ----
    // Toggles a breakpoint on a 0-based line.
    void BasculerPointArret(int ALigne);
    void SetCondition(int ALigne, const QString &ACondition);
    bool APointArret(int ALigne) const;
    bool APointsArret() const { return !FPointsArret.empty(); }
    int LignePointArret(const TScriptPointArret &APoint) const;
    const std::vector<TScriptPointArret> &PointsArret() const { return FPointsArret; }
    void AjouterSuivi(const QString &AExpression);
    QStringList Suivis() const;
    // The value shown for each watch.
    QStringList ValeursSuivis() const;
    // The value of an expression in the paused routine (the program's globals otherwise), as
    // text; the error's text when it does not evaluate.
    QString Evaluer(const QString &AExpression);

    // ---- state ----
    bool ScriptRunning() const { return FScriptRunning; }
    bool ScriptStopped() const { return FScriptStopped; }
    bool ScriptError() const { return FScriptError; }
    bool Terminated() const { return FTerminated; }
    TScriptStepMode ScriptStep() const { return FScriptStep; }
    QString Langage() const { return FLangage; }
    QString Fichier() const { return FFichier; }
    QString Messages() const;
    bool LampeVerte() const;
    bool LampeRouge() const;
    // The state panel's states.
    enum TEtatScript { esTermine = 0, esEnCours = 1, esArrete = 2, esErreur = 3 };
    // How many times the run passed through the running state; how many beeps.
    int PassagesEnCours() const { return FPassagesEnCours; }
    int Bips() const { return FBips; }

    // Called at each pause, once the window shows the line (1-based line of the script).
    std::function<void(int ALigne)> OnArret;
    // Shows a modal dialog (the evaluation); tests answer in its place.
    std::function<int(QDialog &)> ExecuterDialogue;

    TKvScriptPascal &Moteur() { return *FsScript; }
    TKvCodeWindow *CodeWindow() const { return FCodeWindow; }
    TBarManager *BarManager() const { return FBarManager; }
    TBar *BarMain() const { return FBarMain; }
    TBarCombo *Language() const { return FLanguage; }
    TBarButton *RunScriptB() const { return FRunScriptB; }
    TBarButton *FullScreenB() const { return FbtFullScreen; }
    TStatusBar *StatusBar() const { return FStatus; }
    QTreeWidget *WatchList() const { return FWatchList; }
    QTreeWidget *BreakPoints() const { return FBreakPoints; }

    // The empty program of a language and the filter index (1-based) and extension of its files.
    static QString ProgrammeVide(const QString &ALangage);
    static int IndexFiltre(const QString &ALangage);
    static QString ExtensionLangage(const QString &ALangage);
    static const QStringList &Langages();

protected:
    // A key of the frame that the window's own handling let pass reaches the frame here.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ConstruireBarre();
    void PressePapiers(char AOperation);
    void ConstruireArbres();
    void ConstruireDescription();
    void RemplirArbre(int AIndex);
    void FiltrerArbre(int AIndex, const QString &ATexte);
    void RemplirCompletion();
    void FixerLangage(const QString &ALangage);
    QString FiltreFichiers() const;
    void EcrireFichier(const QString &AFichier);
    void CompilerEtExecuter();
    void LigneScript(const TPsFrame &AFrame, const TPsPos &APos);
    void Arreter(const TPsFrame &AFrame, const TPsPos &APos);
    void Reprendre();
    void SetEtat(TEtatScript AEtat);
    void SupprimerPointsSpeciaux();
    void RecalculerSuivis();
    void ActualiserListeArrets();
    void CurseurDeplace();
    QStringList LignesScript() const;
    int IndexPointArret(int ALigne) const;

    std::unique_ptr<TKvScriptPascal> FsScript;
    QString FFichier;
    TKvCodeWindow *FCodeWindow = nullptr;
    QTreeWidget *FWatchList = nullptr;
    QTreeWidget *FBreakPoints = nullptr;
    QString FXML;
    bool FDescriptionFaite = false;
    bool FScriptFirstTime = false;
    bool FScriptRunning = false;
    TScriptStepMode FScriptStep = ssmNone;
    std::optional<TPsFrameId> FPrevScript;
    bool FScriptStopped = false;
    bool FScriptError = false;
    bool FPreparing = false;
    bool FTerminated = false;
    // While false the hook passes every line (the run goes on to its end without stopping).
    bool FHookActif = false;
    bool FFermerApresArret = false;
    const TPsFrame *FCadreArret = nullptr;
    QEventLoop *FBoucle = nullptr;
    QString FLangage;
    std::vector<TScriptPointArret> FPointsArret;
    QStringList FValeursSuivis;
    std::unique_ptr<TTextDragObject> FDrag;
    int FPassagesEnCours = 0;
    int FBips = 0;

    TBarManager *FBarManager = nullptr;
    TBar *FBarMain = nullptr;
    TBarCombo *FLanguage = nullptr;
    TBarButton *FRunScriptB = nullptr;
    TBarButton *FbtFullScreen = nullptr;
    TStatusBar *FStatus = nullptr;
    QLabel *FLampeVerte = nullptr;
    QLabel *FLampeRouge = nullptr;
    QTabWidget *FTreeData = nullptr;
    std::vector<QTreeWidget *> FArbres;
    std::vector<QLineEdit *> FRecherches;
    QPlainTextEdit *FMessages = nullptr;
};

class TFoScriptPascal : public TFoBase {
public:
    explicit TFoScriptPascal(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
