/*
 * Edits a script, runs it and debugs it in one window. RunScriptBClick installs a line hook and
 * the script runs inside that call, so a pause is a nested event loop: LigneScript decides at each
 * hook call whether to stop, Arreter waits in the loop, and the step, run and stop commands
 * release it through Reprendre. FScriptRunning, FScriptStopped and FCadreArret tell the other
 * methods where the run stands, and local structs reset them in their destructors. The trees and
 * the completion list are filled from the engine's XML description, which is built once.
 */
#include "reports/FrScriptPascal.h"

#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/Kv7Progress.h"
#include "kit/KvDataFactModule.h"
#include "kit/KvScriptPascal.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FileErrors.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/statusbar/StatusBar.h"

#include <Qsci/qsciabstractapis.h>
#include <Qsci/qscilexerpascal.h>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QSaveFile>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace {

// The names the script engine offers, proposed as they are typed from a list kept in memory.
// (The library's prepared lists are built on a thread of their own, which a window closed soon
// after its opening had to stop midway: under load that stop could bring the program down.)
class TCompletionScript : public QsciAbstractAPIs {
public:
    // Duplicates are removed with case taken into account, so two spellings of one name both stay;
    // the sort ignores case.
    TCompletionScript(QsciLexer *ALexer, QStringList ANoms)
        : QsciAbstractAPIs(ALexer), FNoms(std::move(ANoms)) {
        FNoms.removeDuplicates();
        std::sort(FNoms.begin(), FNoms.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    void updateAutoCompletionList(const QStringList &AContexte, QStringList &AListe) override {
        // The last element is the word being typed; what precedes it, such as an object before a
        // dot, does not narrow the list. Typing "int" would keep IntToStr, since case is ignored.
        // An empty word proposes nothing rather than the whole list.
        const QString debut = AContexte.isEmpty() ? QString() : AContexte.last();
        if (debut.isEmpty())
            return;
        for (const QString &n : FNoms)
            if (n.startsWith(debut, Qt::CaseInsensitive))
                AListe << n;
    }
    // The base class requires this method; an empty answer means that no call tip is shown.
    QStringList callTips(const QStringList &, int, QsciScintilla::CallTipsStyle, QList<int> &) override {
        return {};
    }

private:
    QStringList FNoms;
};

// The drags of the trees carry their texts in the frame's drag object; the data only says so.
const QString MimeTextesScript = QStringLiteral("application/x-velmor-textes-script");

// The position in this list is also the tab's index, the tree's index in FArbres and the index in
// the sections array of RemplirArbre. Moving a title here alone would show one section's content
// under another's name.
const QStringList &TitresArbresScript() {
    static const QStringList t{QStringLiteral("Fonctions"), QStringLiteral("Classes"),
                               QStringLiteral("Types"), QStringLiteral("Variables"),
                               QStringLiteral("Constantes")};
    return t;
}

// A tree of the "Arbre de données" whose drags go through the frame.
class TArbreScript : public QTreeWidget {
public:
    TArbreScript(TFrScriptPascal *AFrame, QWidget *AParent) : QTreeWidget(AParent), FFrame(AFrame) {
        setColumnCount(1);
        setHeaderHidden(true);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        header()->setStretchLastSection(true);
    }

protected:
    void startDrag(Qt::DropActions) override {
        // The frame gathers the selected texts before any drag exists; when nothing is selected,
        // no drag begins.
        if (!FFrame->TreeStartDrag(this))
            return;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(MimeTextesScript, QByteArray("1"));
        drag->setMimeData(data);
        const QPixmap image = FFrame->DragObject()->DragImage();
        if (!image.isNull()) {
            drag->setPixmap(image);
            drag->setHotSpot(TTextDragObject::DragHotSpot);
        }
        // Returns once the drop is done or cancelled, so the frame's drag object is in place while
        // the code window receives its drag events.
        drag->exec(Qt::CopyAction);
    }

private:
    TFrScriptPascal *FFrame;
};

// The evaluation dialog: an expression, its value in the paused routine.
class TFoEvaluerScript : public QDialog {
public:
    TFoEvaluerScript(TFrScriptPascal *AFrame, const QString &AExpression) : QDialog(AFrame), FFrame(AFrame) {
        setObjectName(QStringLiteral("FoEvaluer"));
        setWindowTitle(QStringLiteral("Evaluer"));
        auto *box = new QVBoxLayout(this);
        box->addWidget(new QLabel(QStringLiteral("Expression")));
        FExpression = new QLineEdit(AExpression);
        FExpression->setObjectName(QStringLiteral("Expression"));
        box->addWidget(FExpression);
        box->addWidget(new QLabel(QStringLiteral("Résultat")));
        FResultat = new QPlainTextEdit;
        FResultat->setObjectName(QStringLiteral("Resultat"));
        FResultat->setReadOnly(true);
        box->addWidget(FResultat);
        auto *ligne = new QHBoxLayout;
        auto *evaluer = new QPushButton(QStringLiteral("Evaluer"));
        evaluer->setObjectName(QStringLiteral("btEvaluer"));
        evaluer->setDefault(true);
        auto *fermer = new QPushButton(QStringLiteral("Fermer"));
        ligne->addStretch();
        ligne->addWidget(evaluer);
        ligne->addWidget(fermer);
        box->addLayout(ligne);
        connect(evaluer, &QPushButton::clicked, this, [this] { Evaluer(); });
        connect(FExpression, &QLineEdit::returnPressed, this, [this] { Evaluer(); });
        connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
        resize(420, 240);
        // Opened with text selected in the editor, the dialog shows that text's value straight
        // away.
        if (!AExpression.isEmpty())
            Evaluer();
    }
    // The frame returns a failed evaluation as text too, so the result box holds either the value
    // or the error message.
    void Evaluer() { FResultat->setPlainText(FFrame->Evaluer(FExpression->text())); }

private:
    TFrScriptPascal *FFrame;
    QLineEdit *FExpression;
    QPlainTextEdit *FResultat;
};

// The lamp is a 14 pixel square whose radius of 7 makes it round. It starts hidden, and being
// visible is its lit state: SetEtat switches it, LampeRouge and LampeVerte read it back.
QLabel *LampeScript(const QString &ANom, const QString &ACouleur) {
    auto *l = new QLabel;
    l->setObjectName(ANom);
    l->setFixedSize(14, 14);
    l->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid #555; border-radius: 7px;").arg(ACouleur));
    l->setVisible(false);
    return l;
}

QString TexteValeurScript(const TPsValue &AValeur) {
    // Strings are quoted so that the text '12' can be told from the number 12. Null and unassigned
    // get their own words, as neither has a value to print.
    if (AValeur.IsString())
        return QLatin1Char('\'') + AValeur.VarToStr() + QLatin1Char('\'');
    if (AValeur.IsNull())
        return QStringLiteral("Null");
    if (AValeur.IsUnassigned())
        return QStringLiteral("Non affecté");
    if (AValeur.T == TPsType::Boolean)
        return AValeur.AsBool() ? QStringLiteral("True") : QStringLiteral("False");
    return AValeur.VarToStr();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The code window

TKvCodeWindow::TKvCodeWindow(TFrScriptPascal *AFrame) : Tkv7SynEdit(AFrame), FFrame(AFrame) {
    setObjectName(QStringLiteral("CodeWindow"));
    setLexer(new QsciLexerPascal(this));
    setMarginType(0, QsciScintilla::NumberMargin);
    // The sample text sets the width: room for five digits.
    setMarginWidth(0, QStringLiteral("00000"));
    // margin 1: breakpoints and the active line, clicked to toggle a breakpoint
    setMarginType(1, QsciScintilla::SymbolMargin);
    setMarginWidth(1, 18);
    setMarginSensitivity(1, true);
    // A margin draws the markers in its mask. MarqueLigneActive is in neither mask, so Scintilla
    // colours the background of the whole line with it instead of drawing a symbol.
    setMarginMarkerMask(1, (1 << MarqueArret) | (1 << MarqueCondition) | (1 << MarqueActive));
    // margin 2: the lines a statement starts on, in the last run
    setMarginType(2, QsciScintilla::SymbolMargin);
    setMarginWidth(2, 10);
    setMarginMarkerMask(2, 1 << MarqueExecutable);
    markerDefine(QsciScintilla::Circle, MarqueArret);
    setMarkerBackgroundColor(QColor(0xd0, 0x20, 0x20), MarqueArret);
    setMarkerForegroundColor(QColor(0x80, 0, 0), MarqueArret);
    markerDefine(QsciScintilla::Rectangle, MarqueCondition);
    setMarkerBackgroundColor(QColor(0xe0, 0x80, 0x10), MarqueCondition);
    markerDefine(QsciScintilla::SmallRectangle, MarqueExecutable);
    setMarkerBackgroundColor(QColor(0x20, 0x90, 0x30), MarqueExecutable);
    setMarkerForegroundColor(QColor(0x20, 0x90, 0x30), MarqueExecutable);
    markerDefine(QsciScintilla::RightArrow, MarqueActive);
    setMarkerBackgroundColor(QColor(0x20, 0x50, 0xd0), MarqueActive);
    markerDefine(QsciScintilla::Background, MarqueLigneActive);
    setMarkerBackgroundColor(QColor(0xc8, 0xd8, 0xff), MarqueLigneActive);
    setAcceptDrops(true);
    SetFileExtension(QStringLiteral("pas"));
    SetFileType(QStringLiteral("Pascal"));
    connect(this, &QsciScintilla::marginClicked, this,
            [this](int AMargin, int ALigne, Qt::KeyboardModifiers) {
                if (AMargin == 1)
                    TraiterAction([&] { FFrame->BasculerPointArret(ALigne); });
            });
}

// Both markers are first removed from the whole text, so one line at most is active. A negative
// line just clears the mark. Lines count from 0 here, while the engine counts from 1, hence the
// minus 1 in the callers.
void TKvCodeWindow::SetActiveLine(int ALigne) {
    markerDeleteAll(MarqueActive);
    markerDeleteAll(MarqueLigneActive);
    FLigneActive = ALigne;
    if (ALigne >= 0) {
        markerAdd(ALigne, MarqueActive);
        markerAdd(ALigne, MarqueLigneActive);
    }
}

void TKvCodeWindow::MarquerExecutables(const QSet<int> &ALignes) {
    markerDeleteAll(MarqueExecutable);
    for (int l : ALignes)
        if (l >= 0 && l < lines())
            markerAdd(l, MarqueExecutable);
}

bool TKvCodeWindow::EstMarqueeExecutable(int ALigne) const {
    // markersAtLine returns one bit per marker number, so the other markers on the line do not
    // disturb the test.
    return markersAtLine(ALigne) & (1u << MarqueExecutable);
}

int TKvCodeWindow::LigneCurseur() const {
    int l = 0, c = 0;
    getCursorPosition(&l, &c);
    return l;
}

int TKvCodeWindow::ColonneCurseur() const {
    int l = 0, c = 0;
    getCursorPosition(&l, &c);
    return c;
}

// Negative values are raised to 0: an engine position without a column, passed on as -1, puts the
// cursor at the start of the line.
void TKvCodeWindow::PlacerCurseur(int ALigne, int AColonne) {
    setCursorPosition(std::max(0, ALigne), std::max(0, AColonne));
    ensureLineVisible(std::max(0, ALigne));
}

void TKvCodeWindow::dragEnterEvent(QDragEnterEvent *e) {
    // Both conditions count: the format marks a drag from the trees, and the texts themselves are
    // in the frame's drag object. Other drags are refused.
    if (e->mimeData()->hasFormat(MimeTextesScript) && FFrame->DragObject())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TKvCodeWindow::dragMoveEvent(QDragMoveEvent *e) {
    if (e->mimeData()->hasFormat(MimeTextesScript) && FFrame->DragObject()) {
        // Scintilla turns the mouse point into a position in the text, then into a line and a
        // column. The cursor follows the mouse this way, so the drop has no place to work out.
        const long pos =
            SendScintilla(SCI_POSITIONFROMPOINT, e->position().toPoint().x(), e->position().toPoint().y());
        int l = 0, c = 0;
        lineIndexFromPosition(int(pos), &l, &c);
        setCursorPosition(l, c);
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void TKvCodeWindow::dropEvent(QDropEvent *e) {
    if (!e->mimeData()->hasFormat(MimeTextesScript) || !FFrame->DragObject()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // The texts go in at the cursor, where the last dragMoveEvent left it.
    TraiterAction([&] { FFrame->DeposerTextes(*FFrame->DragObject()); });
}

void TKvCodeWindow::contextMenuEvent(QContextMenuEvent *e) {
    // The kit's menu with one more item that watches the selection.
    QMenu *menu = PopupMenu();
    QAction *suivi = nullptr;
    const QString selection = TexteSelectionne();
    if (menu && !selection.isEmpty()) {
        suivi = menu->addAction(QStringLiteral("Ajouter un suivi (%1)").arg(selection));
        suivi->setObjectName(QStringLiteral("mnAjouterSuivi"));
        connect(suivi, &QAction::triggered, this,
                [this] { TraiterAction([this] { FFrame->AjouterSuiviSelection(); }); });
    }
    // The item is added just before the base handler and taken out just after. The menu is the
    // kit's and serves again, so without the removal each opening on a selection would leave one
    // more item in it.
    Tkv7SynEdit::contextMenuEvent(e);
    if (suivi) {
        menu->removeAction(suivi);
        suivi->deleteLater();
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

const QStringList &TFrScriptPascal::Langages() {
    // This is the order of the language box. IndexFiltre uses another one, so the two indexes must
    // not be mixed: BasicScript is 2 here, counted from 0, and 4 there, counted from 1.
    static const QStringList l{QStringLiteral("PascalScript"), QStringLiteral("C++Script"),
                               QStringLiteral("BasicScript"), QStringLiteral("JScript")};
    return l;
}

// The text a new script starts with. Languages other than these two get a null string, which
// leaves the editor empty.
QString TFrScriptPascal::ProgrammeVide(const QString &ALangage) {
    if (ALangage == QLatin1String("PascalScript"))
        return QStringLiteral("begin\n\nend.");
    if (ALangage == QLatin1String("C++Script"))
        return QStringLiteral("{\n\n}");
    return QString();
}

// Counts from 1 and must keep the order of the extensions in ExtensionLangage and of the filters
// in FiltreFichiers. An unknown language gives 5, the entry for all files.
int TFrScriptPascal::IndexFiltre(const QString &ALangage) {
    if (ALangage == QLatin1String("PascalScript"))
        return 1;
    if (ALangage == QLatin1String("C++Script"))
        return 2;
    if (ALangage == QLatin1String("JScript"))
        return 3;
    if (ALangage == QLatin1String("BasicScript"))
        return 4;
    return 5;
}

QString TFrScriptPascal::ExtensionLangage(const QString &ALangage) {
    static const char *const ext[] = {"pas", "cpp", "js", "vb", ""};
    // PascalScript gives index 1 and so "pas"; an unknown language gives 5 and so the empty fifth
    // entry, which callers read as no extension.
    return QLatin1String(ext[IndexFiltre(ALangage) - 1]);
}

TFrScriptPascal::TFrScriptPascal(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TCustomInfoParams>()),
      FsScript(std::make_unique<TKvScriptPascal>()) {
    setObjectName(QStringLiteral("FrScriptPascal"));
    resize(1397, 900);
    // EvaluateBClick shows its dialog through this function object, so another handler can take
    // the place of the modal call.
    ExecuterDialogue = [](QDialog &d) { return d.exec(); };
    ConstruireBarre();

    auto *principal = new QSplitter(Qt::Horizontal, this);
    principal->setObjectName(QStringLiteral("splPrincipal"));
    // Creates FTreeData, so it must run before the splitter takes that widget.
    ConstruireArbres();
    principal->addWidget(FTreeData);
    auto *droite = new QSplitter(Qt::Vertical, principal);
    FCodeWindow = new TKvCodeWindow(this);
    droite->addWidget(FCodeWindow);
    FMessages = new QPlainTextEdit;
    FMessages->setObjectName(QStringLiteral("Messages"));
    FMessages->setReadOnly(true);
    FMessages->setStyleSheet(QStringLiteral("color: #c00000;"));
    FMessages->setPlaceholderText(QStringLiteral("Messages"));
    droite->addWidget(FMessages);
    auto *bas = new QSplitter(Qt::Horizontal, droite);
    FWatchList = new QTreeWidget;
    FWatchList->setObjectName(QStringLiteral("WatchList"));
    FWatchList->setHeaderLabels({QStringLiteral("Suivi"), QStringLiteral("Valeur")});
    FWatchList->setRootIsDecorated(false);
    bas->addWidget(FWatchList);
    FBreakPoints = new QTreeWidget;
    FBreakPoints->setObjectName(QStringLiteral("BreakPoints"));
    FBreakPoints->setHeaderLabels({QStringLiteral("Ligne"), QStringLiteral("Condition")});
    FBreakPoints->setRootIsDecorated(false);
    bas->addWidget(FBreakPoints);
    droite->addWidget(bas);
    droite->setStretchFactor(0, 6);
    droite->setStretchFactor(1, 1);
    droite->setStretchFactor(2, 2);
    principal->addWidget(droite);
    principal->setStretchFactor(0, 1);
    principal->setStretchFactor(1, 4);
    principal->setSizes({300, 1000});

    FStatus = new TStatusBar(this);
    FStatus->setObjectName(QStringLiteral("StatusBar"));
    FStatus->AddPanel(QString(), 250);
    FStatus->AddPanel(QString(), 300);
    auto *etat = new QWidget;
    auto *lampes = new QHBoxLayout(etat);
    lampes->setContentsMargins(4, 0, 4, 0);
    FLampeRouge = LampeScript(QStringLiteral("LampeRouge"), QStringLiteral("#e02020"));
    FLampeVerte = LampeScript(QStringLiteral("LampeVerte"), QStringLiteral("#20b040"));
    lampes->addWidget(FLampeRouge);
    lampes->addWidget(FLampeVerte);
    // Inserted at 2, ahead of the panel added next. The numbers are then fixed: 0 is the cursor
    // position, 1 the file, 2 the lamps and 3 the time; SetEtat, CurseurDeplace and the file
    // commands write by these numbers.
    FStatus->InsertPanel(2, 40, etat);
    FStatus->AddPanel(QString(), 100, true);

    // The bar goes above what the base frame laid out and the status bar below it; the splitter
    // has the stretch, so it takes the height that is left.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        box->insertWidget(0, FBarMain->ToolBar());
        box->insertWidget(1, principal, 1);
        box->addWidget(FStatus);
    }
    LayoutBase()->hide();

    // the code window
    connect(FCodeWindow, &QsciScintilla::textChanged, this, [this] {
        // flgDataChg() is true while the program itself changes the text under a TDataChgGuard.
        // Without the test, opening a file would count as the user's edit.
        if (!flgDataChg())
            SetModifiedByUser(true);
    });
    connect(FCodeWindow, &QsciScintilla::cursorPositionChanged, this, [this] { CurseurDeplace(); });
    connect(FBreakPoints, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *AItem, int) {
        // Row k of the list is FPointsArret[k], because ActualiserListeArrets rebuilds the rows in
        // that order. A change of one order must be made to the other.
        const int k = FBreakPoints->indexOfTopLevelItem(AItem);
        if (k >= 0 && size_t(k) < FPointsArret.size())
            FPointsArret[size_t(k)].Actif = AItem->checkState(0) == Qt::Checked;
    });
    connect(FBreakPoints, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *AItem, int) {
        TraiterAction([&] {
            const int k = FBreakPoints->indexOfTopLevelItem(AItem);
            if (k < 0 || size_t(k) >= FPointsArret.size())
                return;
            // The dialog edits a copy, so a cancelled one leaves the breakpoint alone.
            // SetCondition rebuilds the list, which deletes AItem: it must not be used after that
            // call.
            QString condition = FPointsArret[size_t(k)].Condition;
            if (Prompts::InputText(QStringLiteral("Point d'arrêt"), QStringLiteral("Condition"), condition))
                SetCondition(LignePointArret(FPointsArret[size_t(k)]), condition);
        });
    });

    // keys (after the base frame's own)
    struct TToucheScript {
        // The key and its modifier are joined in one number, which keeps F8 and Shift+F8 apart.
        int Touche;
        const char *Id;
        std::function<void()> Action;
    };
    const TToucheScript touches[] = {
        {int(Qt::Key_F9), "RunScript", [this] { RunScriptBClick(); }},
        {int(Qt::Key_F7), "StepScript", [this] { StepScriptBClick(); }},
        {int(Qt::Key_F8), "StepOverScript", [this] { StepOverScriptBClick(); }},
        {int(Qt::Key_F8) | int(Qt::ShiftModifier), "StepReturnScript", [this] { StepReturnScriptBClick(); }},
        {int(Qt::Key_F4), "RunToCursor", [this] { RunToCursorBClick(); }},
        {int(Qt::Key_F5), "BreakPoint", [this] { BreakPointBClick(); }},
        {int(Qt::Key_F2) | int(Qt::ControlModifier), "StopScript", [this] { StopScriptBClick(); }},
        {int(Qt::Key_F7) | int(Qt::ControlModifier), "Evaluate", [this] { EvaluateBClick(); }},
        {int(Qt::Key_F5) | int(Qt::ControlModifier), "AddWatch", [this] { AjouterSuiviSelection(); }},
        {int(Qt::Key_C) | int(Qt::ControlModifier), "Copier", [this] { PressePapiers('C'); }},
        {int(Qt::Key_X) | int(Qt::ControlModifier), "Couper", [this] { PressePapiers('X'); }},
        {int(Qt::Key_V) | int(Qt::ControlModifier), "Coller", [this] { PressePapiers('V'); }},
    };
    for (const TToucheScript &t : touches) {
        // The handler needs its own copy: the array that t refers to is gone when the constructor
        // returns, long before a key is pressed.
        std::function<void()> action = t.Action;
        ShortCuts().AddShortCut(t.Touche, QLatin1String(t.Id),
                                [action](QObject *) { TraiterAction([&] { action(); }); });
    }
}

TFrScriptPascal::~TFrScriptPascal() {
    // A run still paused here (the program ends) goes no further.
    if (FScriptRunning)
        FsScript->fsScript().Terminate();
}

void TFrScriptPascal::keyPressEvent(QKeyEvent *e) {
    // The window answers a key once per event it has seen; a key that comes in an event it takes
    // for the last one (the same address) and that no child used arrives here.
    if (IsShortCut(e)) {
        e->accept();
        return;
    }
    TFrBaseFiche::keyPressEvent(e);
}

// 'C' copies, 'X' cuts, and any other letter pastes.
void TFrScriptPascal::PressePapiers(char AOperation) {
    // The keys are the frame's: a line of text that has the focus (a tree's search) keeps them.
    if (auto *ligne = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        AOperation == 'C' ? ligne->copy() : AOperation == 'X' ? ligne->cut() : ligne->paste();
        return;
    }
    // The read-only panes answer a copy; cut and paste go on to the code window.
    if (auto *texte = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        texte && AOperation == 'C') {
        texte->copy();
        return;
    }
    AOperation == 'C' ? FCodeWindow->copy() : AOperation == 'X' ? FCodeWindow->cut() : FCodeWindow->paste();
}

void TFrScriptPascal::ConstruireBarre() {
    FBarManager = new TBarManager(this, QStringLiteral("BarManager"));
    FBarMain = FBarManager->AddBar(QStringLiteral("Main"), QStringLiteral("Main"));
    FLanguage = new TBarCombo(FBarManager, QStringLiteral("Language"));
    FLanguage->SetCaption(QStringLiteral("Language"));
    FLanguage->SetItems(Langages());
    FLanguage->OnChange = [this](QObject *) { TraiterAction([this] { LancbClick(); }); };
    FBarMain->AddItem(FLanguage);
    // ATouche is text for the hint and sets no shortcut; null shows the caption alone. AClic is
    // copied into OnClick because the lambda's parameters end with the call.
    auto bouton = [this](const char *ANom, const char *ACaption, const char *ATouche,
                         std::function<void()> AClic, bool AGroupe, TBarButtonStyle AStyle = bsDefault) {
        auto *b = new TBarButton(FBarManager, QLatin1String(ANom));
        b->SetCaption(QString::fromUtf8(ACaption));
        // the keys are the frame's (IsShortCut), so that they also work while a run is paused
        b->SetHint(ATouche
                       ? QStringLiteral("%1 (%2)").arg(QString::fromUtf8(ACaption), QLatin1String(ATouche))
                       : QString::fromUtf8(ACaption));
        b->SetButtonStyle(AStyle);
        b->OnClick = [AClic](QObject *) { TraiterAction([&] { AClic(); }); };
        FBarMain->AddItem(b, AGroupe);
        return b;
    };
    bouton(
        "OpenScriptB", "Ouvrir", "Ctrl+O", [this] { OpenScriptBClick(); }, true);
    bouton(
        "SaveScriptB", "Enregister", "Ctrl+S", [this] { SaveScriptBClick(); }, false);
    FRunScriptB = bouton(
        "RunScriptB", "Executer", "F9", [this] { RunScriptBClick(); }, true);
    bouton(
        "RunToCursorB", "Exec jusqu'au curseur", "F4", [this] { RunToCursorBClick(); }, false);
    bouton(
        "StepScriptB", "Step into", "F7", [this] { StepScriptBClick(); }, true);
    bouton(
        "StepOverScriptB", "Step over", "F8", [this] { StepOverScriptBClick(); }, false);
    bouton(
        "StepReturnScriptB", "Exec retour", "Shift+F8", [this] { StepReturnScriptBClick(); }, false);
    bouton(
        "StopScriptB", "Stop Script", "Ctrl+F2", [this] { StopScriptBClick(); }, false);
    bouton(
        "EvaluateB", "Evaluer", "Ctrl+F7", [this] { EvaluateBClick(); }, false);
    bouton(
        "BreakPointB", "Break point", "F5", [this] { BreakPointBClick(); }, false);
    bouton(
        "ResetB", "Reset", nullptr, [this] { ResetBClick(); }, true);
    // This button is kept because btFullScreenClick reads its pressed state to know which way to
    // switch.
    FbtFullScreen = bouton(
        "btFullScreen", "Plein écran", nullptr, [this] { btFullScreenClick(); }, false, bsChecked);
}

void TFrScriptPascal::ConstruireArbres() {
    FTreeData = new QTabWidget;
    FTreeData->setObjectName(QStringLiteral("DxTreeData"));
    FTreeData->setToolTip(QStringLiteral("Arbre de données"));
    for (int k = 0; k < TitresArbresScript().size(); ++k) {
        auto *page = new QWidget;
        auto *box = new QVBoxLayout(page);
        box->setContentsMargins(2, 2, 2, 2);
        auto *recherche = new QLineEdit;
        recherche->setPlaceholderText(QStringLiteral("Chercher"));
        recherche->setClearButtonEnabled(true);
        box->addWidget(recherche);
        auto *arbre = new TArbreScript(this, page);
        arbre->setObjectName(QStringLiteral("Tree") + TitresArbresScript().at(k));
        box->addWidget(arbre);
        FTreeData->addTab(page, TitresArbresScript().at(k));
        // FArbres and FRecherches grow together, so the same k finds a tree and its search box.
        FArbres.push_back(arbre);
        FRecherches.push_back(recherche);
        connect(recherche, &QLineEdit::textChanged, this,
                [this, k](const QString &t) { FiltrerArbre(k, t); });
        connect(arbre, &QTreeWidget::itemDoubleClicked, this,
                [this, arbre](QTreeWidgetItem *, int) { TraiterAction([&] { TreeDblClick(arbre); }); });
    }
    connect(FTreeData, &QTabWidget::currentChanged, this,
            [this](int k) { TraiterAction([&] { DxTreeDataTabChanged(k); }); });
}

void TFrScriptPascal::CreateFrame() {
    // Held for the whole method, so setting the first language and text is not taken for an edit.
    const TDataChgGuard g(CompteurDataChg());
    TFrBaseFiche::CreateFrame();
    FBarMain->SetVisible(true);
    FTreeData->setCurrentIndex(0);
    // Tab 0 is normally current already, in which case setCurrentIndex emits no signal; the first
    // tree is therefore filled by a direct call. A second call would find it filled and do
    // nothing.
    DxTreeDataTabChanged(0);
    RemplirCompletion();
    FixerLangage(QStringLiteral("PascalScript"));
    FCodeWindow->setText(ProgrammeVide(FLangage));
    FsScript->fsScript().Lines() = LignesScript();
    QFont police(QStringLiteral("Consolas"), 14);
    police.setStyleHint(QFont::Monospace);
    if (QsciLexer *lexer = FCodeWindow->lexer()) {
        lexer->setDefaultFont(police);
        lexer->setFont(police);
    }
    FCodeWindow->setFont(police);
    FCodeWindow->setMarginsFont(police);
    SetEtat(esTermine);
    SetModifiedByUser(false);
}

void TFrScriptPascal::FixerLangage(const QString &ALangage) {
    FLangage = ALangage;
    // If setting the index fires the box's OnChange, LancbClick sees the guard and returns, so the
    // program can change the language without the question about erasing the code.
    const TDataChgGuard g(CompteurDataChg());
    FLanguage->SetItemIndex(int(Langages().indexOf(ALangage)));
    FCodeWindow->SetFileExtension(ExtensionLangage(ALangage));
}

QString TFrScriptPascal::FiltreFichiers() const {
    // The language's own kind first: the chooser opens on it.
    QStringList filtres{QStringLiteral("Fichiers Pascal (*.pas)"), QStringLiteral("Fichiers C++ (*.cpp)"),
                        QStringLiteral("Fichiers JavaScript (*.js)"), QStringLiteral("Fichiers Basic (*.vb)"),
                        QStringLiteral("Tous les fichiers (*)")};
    // For JScript, IndexFiltre gives 3, so entry 2 moves to the front and the others keep their
    // order behind it.
    const int k = IndexFiltre(FLangage) - 1;
    filtres.move(k, 0);
    return filtres.join(QStringLiteral(";;"));
}

// Splits at line feeds and drops a trailing carriage return, so both kinds of line ending give the
// same lines. Empty lines are kept: entry i must stay line i of the editor, or error positions and
// breakpoints would no longer match.
QStringList TFrScriptPascal::LignesScript() const {
    QStringList l = FCodeWindow->text().split(QLatin1Char('\n'));
    for (QString &s : l)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    return l;
}

void TFrScriptPascal::CurseurDeplace() {
    FStatus->SetPanelText(
        0,
        QStringLiteral("%1; %2").arg(FCodeWindow->LigneCurseur() + 1).arg(FCodeWindow->ColonneCurseur() + 1));
}

QString TFrScriptPascal::Messages() const {
    return FMessages->toPlainText();
}

bool TFrScriptPascal::LampeVerte() const {
    // isHidden tells what setVisible last asked for; isVisible would also be false while the
    // window itself is not shown.
    return !FLampeVerte->isHidden();
}

bool TFrScriptPascal::LampeRouge() const {
    return !FLampeRouge->isHidden();
}

// ---- language, files, Valider

void TFrScriptPascal::LancbClick() {
    if (flgDataChg())
        return;
    const QString choisi = FLanguage->Text();
    if (choisi == FLangage)
        return;
    if (Prompts::Confirm(QStringLiteral("Tout le code sera effacé. Voulez-vous continuer ?"), pbYesNo) !=
        TPromptResult::Yes) {
        // The box already shows the refused choice; this puts the current language back.
        FixerLangage(FLangage);
        return;
    }
    FixerLangage(choisi);
    {
        // Under the guard textChanged does not mark the text as modified, which is why
        // SetModifiedByUser(true) follows.
        const TDataChgGuard g(CompteurDataChg());
        FCodeWindow->setText(ProgrammeVide(choisi));
    }
    SetModifiedByUser(true);
    FCodeWindow->setFocus();
}

void TFrScriptPascal::OpenScriptBClick() {
    // Goes in as the starting folder, that of the current file, and comes back as the chosen file.
    QString chemin = FFichier.isEmpty() ? QString() : QFileInfo(FFichier).absolutePath();
    if (!Prompts::ChoisirFichierOuvrir(QStringLiteral("Ouvrir un script"), FiltreFichiers(), chemin))
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        FCodeWindow->ChargerFichier(chemin);
    }
    SetModifiedByUser(false);
    // The script's folder joins the include path once, so that files it includes can be found
    // beside it. Folders of scripts opened earlier stay in the path.
    QStringList &inclus = FsScript->fsScript().IncludePath();
    const QString dossier = QFileInfo(chemin).absolutePath();
    if (!inclus.contains(dossier))
        inclus.append(dossier);
    // Set after the load: if that throws, the window keeps the name of the earlier file.
    FFichier = chemin;
    FStatus->SetPanelText(1, FFichier);
}

void TFrScriptPascal::EcrireFichier(const QString &AFichier) {
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed save
    // leaves the earlier file as it was. An error during write also makes commit fail, which is
    // why write is not tested by itself.
    QSaveFile f(AFichier);
    if (!f.open(QIODevice::WriteOnly))
        throw EFCreateError(
            QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(AFichier, f.errorString()));
    f.write(FCodeWindow->text().toUtf8());
    if (!f.commit())
        throw EInOutError(
            QStringLiteral("Impossible d'enregistrer le fichier « %1 » : %2").arg(AFichier, f.errorString()));
}

// Asks for a name even when the script already has one, the current file being the proposal. False
// means the user gave up and nothing was written.
bool TFrScriptPascal::SaveScriptBClick() {
    QString chemin = FFichier;
    if (!Prompts::ChoisirFichierEnregistrer(QStringLiteral("Enregistrer le script"), FiltreFichiers(),
                                            chemin))
        return false;
    const QString ext = ExtensionLangage(FLangage);
    // A name without a suffix gets the language's own: "essai" becomes "essai.vb" for BasicScript,
    // while "essai.txt" stays as typed.
    if (QFileInfo(chemin).suffix().isEmpty() && !ext.isEmpty())
        chemin += QLatin1Char('.') + ext;
    // Throws on failure, and then the file name and the modified mark below keep their earlier
    // state.
    EcrireFichier(chemin);
    FFichier = chemin;
    FStatus->SetPanelText(1, FFichier);
    SetModifiedByUser(false);
    return true;
}

// An edited script is saved first, without a question when its file is known. If the user gives up
// choosing a name, flgError is set and the base method is not called, so the edits are not lost.
void TFrScriptPascal::BoutonOk() {
    InfoParams()->flgError = false;
    if (ModifiedByUser()) {
        if (!FFichier.isEmpty()) {
            EcrireFichier(FFichier);
            SetModifiedByUser(false);
        } else if (!SaveScriptBClick()) {
            InfoParams()->flgError = true;
            return;
        }
    }
    TFrBaseFiche::BoutonOk();
}

void TFrScriptPascal::BoutonCancel(TCloseAction &Action) {
    if (FScriptRunning) {
        // The window never closes under a paused run: the run is stopped, the window closes
        // once it has unwound.
        StopScriptBClick();
        // Read by TFinExecution when the run has ended, which then queues the close; caNone keeps
        // the window open until then.
        FFermerApresArret = true;
        Action = caNone;
        return;
    }
    TFrBaseFiche::BoutonCancel(Action);
}

void TFrScriptPascal::ResetBClick() {
    EffacerParametresFenetre(FBarManager);
}

void TFrScriptPascal::btFullScreenClick() {
    BasculerPleinEcran(FbtFullScreen->Down());
}

// ---- breakpoints

int TFrScriptPascal::LignePointArret(const TScriptPointArret &APoint) const {
    // The line is asked of the marker handle, not stored: when lines are inserted above, the
    // marker moves with its text and the breakpoint follows. The answer is -1 once the marker is
    // gone.
    return FCodeWindow->markerLine(APoint.Marqueur);
}

int TFrScriptPascal::IndexPointArret(int ALigne) const {
    for (size_t k = 0; k < FPointsArret.size(); ++k)
        if (LignePointArret(FPointsArret[k]) == ALigne)
            return int(k);
    return -1;
}

bool TFrScriptPascal::APointArret(int ALigne) const {
    return IndexPointArret(ALigne) >= 0;
}

void TFrScriptPascal::BasculerPointArret(int ALigne) {
    // A line outside the text is ignored, and SetCondition relies on that.
    if (ALigne < 0 || ALigne >= FCodeWindow->lines())
        return;
    const int k = IndexPointArret(ALigne);
    if (k >= 0) {
        // The marker goes before the entry, because the entry holds the handle needed to delete
        // it.
        FCodeWindow->markerDeleteHandle(FPointsArret[size_t(k)].Marqueur);
        FPointsArret.erase(FPointsArret.begin() + k);
    } else {
        TScriptPointArret p;
        p.Marqueur = FCodeWindow->markerAdd(ALigne, TKvCodeWindow::MarqueArret);
        FPointsArret.push_back(p);
    }
    ActualiserListeArrets();
}

void TFrScriptPascal::SetCondition(int ALigne, const QString &ACondition) {
    // A line without a breakpoint gets one first; if it still has none, the line is outside the
    // text and there is nothing to set.
    int k = IndexPointArret(ALigne);
    if (k < 0) {
        BasculerPointArret(ALigne);
        k = IndexPointArret(ALigne);
        if (k < 0)
            return;
    }
    TScriptPointArret &p = FPointsArret[size_t(k)];
    // The symbol depends on the condition, so the marker is removed and set again: a rectangle for
    // an ordinary condition, the circle for an empty or special one. An error noted for the former
    // condition is cleared with it.
    FCodeWindow->markerDeleteHandle(p.Marqueur);
    p.Condition = ACondition.trimmed();
    p.Erreur.clear();
    p.Marqueur =
        FCodeWindow->markerAdd(ALigne, p.Condition.isEmpty() || p.Special() ? TKvCodeWindow::MarqueArret
                                                                            : TKvCodeWindow::MarqueCondition);
    ActualiserListeArrets();
}

void TFrScriptPascal::BreakPointBClick() {
    BasculerPointArret(FCodeWindow->LigneCurseur());
}

void TFrScriptPascal::SupprimerPointsSpeciaux() {
    bool change = false;
    // Goes backwards so that an erase does not shift the entries still to be visited. The test
    // before the decrement lets the unsigned index end after 0 without wrapping into the loop.
    for (size_t k = FPointsArret.size(); k-- > 0;)
        if (FPointsArret[k].Special()) {
            FCodeWindow->markerDeleteHandle(FPointsArret[k].Marqueur);
            FPointsArret.erase(FPointsArret.begin() + long(k));
            change = true;
        }
    if (change)
        ActualiserListeArrets();
}

void TFrScriptPascal::ActualiserListeArrets() {
    // Setting a check mark emits itemChanged, whose handler writes to FPointsArret; blocked
    // signals keep it out while the list is being rebuilt.
    const QSignalBlocker b(FBreakPoints);
    FBreakPoints->clear();
    for (const TScriptPointArret &p : FPointsArret) {
        auto *item = new QTreeWidgetItem(FBreakPoints);
        item->setText(0, QString::number(LignePointArret(p) + 1));
        // An error follows its condition: condition x with a number as its value shows "x : pas
        // une valeur booléenne".
        item->setText(1, p.Erreur.isEmpty() ? p.Condition : p.Condition + QStringLiteral(" : ") + p.Erreur);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, p.Actif ? Qt::Checked : Qt::Unchecked);
    }
}

// ---- watches and evaluation

void TFrScriptPascal::AjouterSuivi(const QString &AExpression) {
    // Blank text is ignored. There is no test for duplicates, so the same expression can be
    // watched twice.
    const QString e = AExpression.trimmed();
    if (e.isEmpty())
        return;
    auto *item = new QTreeWidgetItem(FWatchList);
    item->setText(0, e);
    RecalculerSuivis();
}

void TFrScriptPascal::AjouterSuiviSelection() {
    AjouterSuivi(FCodeWindow->TexteSelectionne());
}

QStringList TFrScriptPascal::Suivis() const {
    QStringList l;
    for (int k = 0; k < FWatchList->topLevelItemCount(); ++k)
        l << FWatchList->topLevelItem(k)->text(0);
    return l;
}

QStringList TFrScriptPascal::ValeursSuivis() const {
    QStringList l;
    for (int k = 0; k < FWatchList->topLevelItemCount(); ++k)
        l << FWatchList->topLevelItem(k)->text(1);
    return l;
}

// Gives errors back as text, because the callers put the answer straight into a cell or a box.
QString TFrScriptPascal::Evaluer(const QString &AExpression) {
    if (AExpression.trimmed().isEmpty())
        return QString();
    TPascalScript &s = FsScript->fsScript();
    if (!s.IsCompiled())
        return QStringLiteral("Le script n'est pas compilé");
    try {
        // FCadreArret is the paused routine's frame, which lets the expression be evaluated in
        // that routine; it is null outside a pause.
        return TexteValeurScript(s.Evaluate(AExpression, FCadreArret));
    } catch (const std::exception &e) {
        return MessageException(e);
    }
}

void TFrScriptPascal::RecalculerSuivis() {
    // Values are known only while a run is paused.
    for (int k = 0; k < FWatchList->topLevelItemCount(); ++k) {
        QTreeWidgetItem *item = FWatchList->topLevelItem(k);
        // Outside a pause the cell is emptied, so a value from an ended run is not taken for a
        // current one.
        item->setText(1, FScriptStopped || FCadreArret ? Evaluer(item->text(0)) : QString());
    }
}

void TFrScriptPascal::EvaluateBClick() {
    TFoEvaluerScript d(this, FCodeWindow->TexteSelectionne());
    ExecuterDialogue(d);
}

// ---- running

void TFrScriptPascal::RunToCursorBClick() {
    const int ligne = FCodeWindow->LigneCurseur();
    // A breakpoint the user put on the line stays as it is.
    if (IndexPointArret(ligne) < 0)
        SetCondition(ligne, QStringLiteral("F4"));
    // A free run, so a breakpoint has to stop it. The temporary one set above goes when the run
    // stops on it, or when the run ends; a stop on another line leaves it in place.
    RunScriptBClick(ssmNone);
}

// Starts a run or goes on with a paused one: in the second case the new step mode is stored and
// the waiting loop released, and the script continues from where it stands.
void TFrScriptPascal::RunScriptBClick(TScriptStepMode AMode) {
    FScriptStep = AMode;
    if (FScriptRunning) {
        // With no breakpoint left and no step asked for, the rest of the run needs no hook.
        if (AMode == ssmNone && !APointsArret())
            FHookActif = false;
        Reprendre();
        return;
    }
    if (FPreparing)
        return;
    TPascalScript &s = FsScript->fsScript();
    // The hook costs a call each time the engine reports a position, so it is installed when
    // something can stop the run: a step mode or a breakpoint. A free run without breakpoints does
    // without it.
    FHookActif = !(AMode == ssmNone && !APointsArret());
    if (FHookActif)
        s.SetLineHook([this](const TPsFrame &AFrame, const TPsPos &APos) { LigneScript(AFrame, APos); });
    else
        s.SetLineHook({});
    FScriptRunning = true;
    FScriptFirstTime = true;
    // No routine has been seen yet, so the first position reported is considered in every step
    // mode.
    FPrevScript.reset();
    FCodeWindow->markerDeleteAll(TKvCodeWindow::MarqueExecutable);
    // A destructor does the clean-up so that it also happens when an exception leaves the run. The
    // flags and the frame are reset before RecalculerSuivis, which then empties the watch values
    // instead of evaluating them in a frame that is gone.
    struct TFinExecution {
        TFrScriptPascal *f;
        ~TFinExecution() {
            f->FScriptRunning = false;
            f->FScriptStopped = false;
            f->FCadreArret = nullptr;
            f->FHookActif = false;
            f->FsScript->fsScript().SetLineHook({});
            f->SupprimerPointsSpeciaux();
            f->RecalculerSuivis();
            f->FCodeWindow->SetActiveLine(-1);
            if (f->FFermerApresArret) {
                f->FFermerApresArret = false;
                // Queued, because this code still runs inside the frame: the close waits until
                // control is back in the event loop and the calls of the run have returned.
                if (QWidget *fenetre = f->FormParent())
                    QMetaObject::invokeMethod(fenetre, &QWidget::close, Qt::QueuedConnection);
            }
        }
    } fin{this};
    CompilerEtExecuter();
}

void TFrScriptPascal::CompilerEtExecuter() {
    TResponseTimer mesure = BeginResponseTime(QStringLiteral("script"));
    FPreparing = true;
    FMessages->clear();
    FTerminated = false;
    // Clears the error kept from the last run, so the red lamp can go out and a new error beeps
    // again.
    FScriptError = false;
    // Brings every return below to the finished state. After an error the red lamp stays lit all
    // the same, since SetEtat(esTermine) does not clear FScriptError.
    struct TFinPreparation {
        TFrScriptPascal *f;
        TResponseTimer &m;
        ~TFinPreparation() {
            m.Finish();
            f->FPreparing = false;
            f->SetEtat(esTermine);
        }
    } fin{this, mesure};
    TPascalScript &s = FsScript->fsScript();
    if (FLangage != QLatin1String("PascalScript")) {
        FMessages->setPlainText(QStringLiteral("Langage de script non pris en charge : %1").arg(FLangage));
        SetEtat(esErreur);
        return;
    }
    QString erreur;
    const QStringList lignes = LignesScript();
    if (!FsScript->PrepareScript(erreur, &lignes)) {
        FMessages->setPlainText(erreur);
        const QStringList pos = s.ErrorPos().split(QLatin1Char(':'));
        if (pos.size() == 2 && s.ErrorFile().isEmpty())
            FCodeWindow->PlacerCurseur(pos[0].toInt() - 1, pos[1].toInt() - 1);
        SetEtat(esErreur);
        return;
    }
    // A script without statements ends here, without an error and without passing through the
    // running state.
    if (s.StatementCount() <= 0)
        return;
    SetEtat(esEnCours);
    try {
        s.Execute();
    } catch (const std::exception &e) {
        const QString pos = s.ErrorPos();
        const QStringList parts = pos.split(QLatin1Char(':'));
        // A line above 0 means the engine knows where the script failed, and its own report is
        // shown. Otherwise the exception's message is all there is.
        if (parts.size() == 2 && parts[0].toInt() > 0) {
            if (s.ErrorFile().isEmpty())
                FCodeWindow->PlacerCurseur(parts[0].toInt() - 1, parts[1].toInt() - 1);
            FMessages->setPlainText(s.ErrorReport());
        } else {
            FMessages->setPlainText(MessageException(e));
        }
        SetEtat(esErreur);
    }
}

// The engine's hook: the script goes on when this returns, so staying in Arreter is what pauses
// it.
void TFrScriptPascal::LigneScript(const TPsFrame &AFrame, const TPsPos &APos) {
    if (!FHookActif || FTerminated)
        return;
    const TPsFrameId cadre = TPascalScript::FrameId(AFrame);
    bool considerer = true;
    // FPrevScript is the frame last considered. When routine A calls B, step over passes the lines
    // of B, as B's frame is neither A's nor one that encloses it, and stops on A's next line. Step
    // return wants an enclosing frame, so further lines of A pass too. A position passed over ends
    // here, before its breakpoints are looked at.
    if (FScriptStep == ssmStepOver)
        considerer = !FPrevScript || cadre.Same(*FPrevScript) || cadre.Encloses(*FPrevScript);
    else if (FScriptStep == ssmStepReturn)
        considerer = !FPrevScript || cadre.Encloses(*FPrevScript);
    if (!considerer)
        return;
    FPrevScript = cadre;
    bool arret = FScriptStep != ssmNone || !APointsArret();
    // Breakpoints belong to the text of the code window, not to included files.
    const int k = APos.File == 0 ? IndexPointArret(APos.Line - 1) : -1;
    if (!arret && k >= 0 && FPointsArret[size_t(k)].Actif) {
        TScriptPointArret &p = FPointsArret[size_t(k)];
        if (p.Special()) {
            // Erases the entry p refers to, so p must not be used after this call.
            SupprimerPointsSpeciaux();
            arret = true;
        } else if (p.Condition.isEmpty()) {
            arret = true;
        } else {
            try {
                // Evaluated in the frame of the statement about to run, so it sees that routine's
                // variables. Just a Boolean True stops the run: a condition such as x + 1 lets it
                // go on, and the list shows that it is not Boolean.
                const TPsValue v = FsScript->fsScript().Evaluate(p.Condition, &AFrame);
                arret = v.T == TPsType::Boolean && v.AsBool();
                p.Erreur = v.T == TPsType::Boolean ? QString() : QStringLiteral("pas une valeur booléenne");
            } catch (const std::exception &e) {
                // The condition does not evaluate here: the run goes on, the list says why.
                p.Erreur = MessageException(e);
            }
            ActualiserListeArrets();
        }
    }
    if (arret)
        Arreter(AFrame, APos);
}

// Holds the script until Reprendre is called. The order matters: the window is made usable, the
// pause state is set, and the loop starts last.
void TFrScriptPascal::Arreter(const TPsFrame &AFrame, const TPsPos &APos) {
    if (FScriptFirstTime) {
        QSet<int> lignes;
        // The engine counts lines from 1 and the editor from 0. The marks are set at the first
        // stop of a run and then kept for the rest of it.
        for (int l : FsScript->fsScript().ExecutableLines())
            lignes.insert(l - 1);
        FCodeWindow->MarquerExecutables(lignes);
        FScriptFirstTime = false;
    }
    // The window may be deleted during the pause; the QPointer then becomes null and the last test
    // skips it.
    QPointer<QWidget> actif = QApplication::activeWindow();
    QWidget *hote = FormParent() ? FormParent() : this;
    // If the window were disabled when the pause begins, the user could not reach the step and
    // stop commands.
    hote->setEnabled(true);
    hote->activateWindow();
    FCodeWindow->setFocus();
    // In an included file there is no line of this text to show, so the active line stays where it
    // was.
    if (APos.File == 0) {
        FCodeWindow->SetActiveLine(APos.Line - 1);
        FCodeWindow->PlacerCurseur(APos.Line - 1, APos.Col - 1);
    }
    // The frame belongs to the engine and is known to exist for the length of this call, so the
    // pointer is cleared before returning.
    FCadreArret = &AFrame;
    // Set before OnArret: a handler that calls Reprendre clears it again, and the loop below is
    // then not entered.
    FScriptStopped = true;
    RecalculerSuivis();
    SetEtat(esArrete);
    if (OnArret)
        OnArret(APos.Line);
    // The flag decides, not the end of the event loop: a loop that ends while the flag is still
    // set is followed by a new one, so the script does not go on by accident.
    while (FScriptStopped) {
        QEventLoop boucle;
        FBoucle = &boucle;
        boucle.exec();
        FBoucle = nullptr;
    }
    FCadreArret = nullptr;
    // After a stop request the run must not show as running again while it unwinds.
    if (!FTerminated)
        SetEtat(esEnCours);
    if (actif && actif != QApplication::activeWindow())
        actif->activateWindow();
}

void TFrScriptPascal::Reprendre() {
    // Cleared before quit, so that the while test in Arreter fails when its loop returns. FBoucle
    // is null when no loop is waiting, for instance when OnArret calls this method.
    FScriptStopped = false;
    if (FBoucle)
        FBoucle->quit();
}

void TFrScriptPascal::StopScriptBClick() {
    if (!FScriptRunning)
        return;
    FHookActif = false;
    // Asked for before Reprendre, so the engine already has the stop request when Arreter gives
    // control back to it. With FHookActif off, LigneScript lets what remains pass without a new
    // pause.
    FsScript->fsScript().Terminate();
    FTerminated = true;
    Reprendre();
    SetEtat(esArrete);
}

void TFrScriptPascal::SetEtat(TEtatScript AEtat) {
    // The first error of a run beeps once and is kept: later states of the same run leave the red
    // lamp on, until CompilerEtExecuter clears FScriptError.
    if (!FScriptError) {
        FScriptError = AEtat == esErreur;
        if (FScriptError) {
            ++FBips;
            QApplication::beep();
        }
    }
    if (AEtat == esEnCours)
        ++FPassagesEnCours;
    FLampeVerte->setVisible(AEtat == esEnCours);
    FLampeRouge->setVisible(FScriptError);
    // Disabled while the script runs, enabled in a pause, where the same button continues the run.
    FRunScriptB->SetEnabled(AEtat != esEnCours);
    if (AEtat != esEnCours) {
        // Without a data module the time shown is that of 0 ms.
        const int64_t ms = Datafact ? Datafact->Intervalms() : 0;
        FStatus->SetPanelText(3, QStringLiteral("T= ") + DureeEnTexte(ms));
    }
    // Each panel is as wide as its text plus 10, and the time panel at least 60: a text 42 wide
    // gives 52 and so 60, one 80 wide gives 90. Panel 2, with the lamps, keeps its width.
    for (int k : {0, 1, 3})
        FStatus->SetPanelWidth(k, std::max(k == 3 ? 60 : 0, FStatus->TextWidth(FStatus->PanelText(k)) + 10));
    // The script holds this thread, so without this call the lamps and the status would not be
    // repainted until it ends. User input stays in the queue, so no click can start another
    // command in the middle of the change.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- trees

void TFrScriptPascal::ConstruireDescription() {
    // A flag, not a test for empty text, tells that the work is done, so even an empty description
    // is not asked for again.
    if (FDescriptionFaite)
        return;
    FXML = FsScript->fsScript().DescriptionXml();
    FDescriptionFaite = true;
}

void TFrScriptPascal::DxTreeDataTabChanged(int AIndex) {
    if (AIndex < 0 || size_t(AIndex) >= FArbres.size())
        return;
    ConstruireDescription();
    // RemplirArbre adds a root item whatever the description holds, so no item at all means the
    // tree has not been filled. Each tree is thus filled once, when its tab is first shown.
    if (FArbres[size_t(AIndex)]->topLevelItemCount() == 0)
        RemplirArbre(AIndex);
}

void TFrScriptPascal::RemplirArbre(int AIndex) {
    QTreeWidget *arbre = FArbres[size_t(AIndex)];
    arbre->setUpdatesEnabled(false);
    static const char *const sections[] = {"Functions", "Classes", "Types", "Variables", "Constants"};
    auto *racine = new QTreeWidgetItem(arbre, {TitresArbresScript().at(AIndex)});
    // The whole description is read each time and one section kept: dans is true between that
    // section's start and end tags. courant is the category or class now open, under which
    // functions and members are placed; while it is null they go under the root.
    QXmlStreamReader xml(FXML);
    QTreeWidgetItem *courant = nullptr;
    bool dans = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString nom = xml.name().toString();
            if (nom == QLatin1String(sections[AIndex])) {
                dans = true;
                continue;
            }
            if (!dans)
                continue;
            const QString texte = xml.attributes().value(QStringLiteral("text")).toString();
            // Entries marked hidden in the description do not appear in the tree.
            if (texte == QLatin1String("hidden"))
                continue;
            if (nom == QLatin1String("Category") || nom == QLatin1String("Class")) {
                courant = new QTreeWidgetItem(racine, {texte});
            } else if (nom == QLatin1String("Function")) {
                // the syntax without its first word: "procedure Initvalue()" shows "Initvalue()"
                const int blanc = texte.indexOf(QLatin1Char(' '));
                QString t = blanc < 0 ? texte : texte.mid(blanc + 1).trimmed();
                auto *item = new QTreeWidgetItem(courant ? courant : racine, {t.left(255)});
                item->setToolTip(0, xml.attributes().value(QStringLiteral("description")).toString());
            } else if (nom == QLatin1String("Member")) {
                new QTreeWidgetItem(courant ? courant : racine, {texte});
            } else {
                new QTreeWidgetItem(racine, {texte});
            }
        } else if (xml.isEndElement()) {
            const QString nom = xml.name().toString();
            if (nom == QLatin1String(sections[AIndex]))
                dans = false;
            else if (nom == QLatin1String("Category") || nom == QLatin1String("Class"))
                courant = nullptr;
        }
    }
    arbre->expandAll();
    arbre->setUpdatesEnabled(true);
    // A search text already in the box is applied to the new items.
    if (!FRecherches[size_t(AIndex)]->text().isEmpty())
        FiltrerArbre(AIndex, FRecherches[size_t(AIndex)]->text());
}

void TFrScriptPascal::FiltrerArbre(int AIndex, const QString &ATexte) {
    std::function<bool(QTreeWidgetItem *)> filtrer = [&](QTreeWidgetItem *n) {
        bool visible = ATexte.isEmpty() || n->text(0).contains(ATexte, Qt::CaseInsensitive);
        // The recursive call stands before the "or" on purpose: the other way round, a match would
        // cut the evaluation short and the remaining children would keep their old state. A node
        // stays visible when it or something below it matches; a category that matches by itself
        // does not bring back its children that do not.
        for (int k = 0; k < n->childCount(); ++k)
            visible = filtrer(n->child(k)) || visible;
        n->setHidden(!visible);
        return visible;
    };
    QTreeWidget *arbre = FArbres[size_t(AIndex)];
    for (int k = 0; k < arbre->topLevelItemCount(); ++k)
        filtrer(arbre->topLevelItem(k));
}

void TFrScriptPascal::RemplirCompletion() {
    ConstruireDescription();
    QStringList noms;
    QXmlStreamReader xml(FXML);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString t = xml.attributes().value(QStringLiteral("text")).toString();
        // Categories are headings, not names a script can use, so they are left out with the
        // hidden entries.
        if (t.isEmpty() || t == QLatin1String("hidden") || xml.name() == QLatin1String("Category"))
            continue;
        // the name of the entry: the first identifier after a leading keyword
        QString nom = t;
        static const QStringList motsCles{QStringLiteral("procedure"), QStringLiteral("function"),
                                          QStringLiteral("constructor"), QStringLiteral("property")};
        const int blanc = nom.indexOf(QLatin1Char(' '));
        // Worked through on "procedure Initvalue()": the blank is at 9 and "procedure" is a
        // keyword, so "Initvalue()" remains; the loop below stops at the bracket with fin at 9,
        // and "Initvalue" is added. A text that does not start with an identifier gives fin 0 and
        // adds nothing.
        if (blanc > 0 && motsCles.contains(nom.left(blanc), Qt::CaseInsensitive))
            nom = nom.mid(blanc + 1);
        qsizetype fin = 0;
        while (fin < nom.size() && (nom.at(fin).isLetterOrNumber() || nom.at(fin) == QLatin1Char('_')))
            ++fin;
        if (fin > 0)
            noms << nom.left(fin);
    }
    // The list object is not stored: it attaches itself to the lexer as its child, so the lexer
    // uses it and deletes it. Without a lexer there is none.
    if (QsciLexer *lexer = FCodeWindow->lexer())
        new TCompletionScript(lexer, noms);
    FCodeWindow->setAutoCompletionSource(QsciScintilla::AcsAll);
    // Proposals start at the third character typed. They come from the words of the text as well
    // as from the engine's names.
    FCodeWindow->setAutoCompletionThreshold(3);
    FCodeWindow->setAutoCompletionCaseSensitivity(false);
}

void TFrScriptPascal::TreeDblClick(QTreeWidget *ATree) {
    QTreeWidgetItem *n = ATree->currentItem();
    if (!n)
        return;
    FCodeWindow->insert(n->text(0));
    int l = 0, c = 0;
    FCodeWindow->getCursorPosition(&l, &c);
    // insert leaves the cursor in front of the new text, so it is moved by hand: IntToStr put in
    // at column 4 leaves it at 12. This counts on the item's text being a single line.
    FCodeWindow->setCursorPosition(l, c + int(n->text(0).size()));
    FCodeWindow->setFocus();
}

bool TFrScriptPascal::TreeStartDrag(QTreeWidget *ATree) {
    // A new object for each drag. When nothing is selected it is dropped again, and the code
    // window then refuses the drag because DragObject() is null.
    FDrag = std::make_unique<TTextDragObject>();
    for (QTreeWidgetItem *n : ATree->selectedItems())
        FDrag->Items() << n->text(0);
    if (FDrag->Items().isEmpty()) {
        FDrag.reset();
        return false;
    }
    return true;
}

void TFrScriptPascal::DeposerTextes(const TTextDragObject &ADrag) {
    if (ADrag.Items().isEmpty())
        return;
    // Several texts go in one per line, with no line feed after the last.
    FCodeWindow->insert(ADrag.Items().join(QLatin1Char('\n')));
    SetModifiedByUser(true);
}

// ---------------------------------------------------------------------------------------------

TFoScriptPascal::TFoScriptPascal(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoScriptPascal"));
    setWindowTitle(QStringLiteral("Editeur de script pascal"));
    btValider()->setText(QStringLiteral("Fermer"));
    resize(1200, 800);
}

TFrBaseFicheClass TFoScriptPascal::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrScriptPascal>();
}

namespace {
// Built during static initialisation; it ties the GUID to the editor window, which needs no more
// than the basic info class.
const TInscription gInscriptionScriptPascal([] {
    InscrireFenetre("{0D6B86B4-D661-4A3F-B864-5D77A86F964C}", FormeClasseOf<TFoScriptPascal>(),
                    InfoParamsClassOf<TCustomInfoParams>());
});
} // namespace
