/*
 * Fills a drop-down tree with accounts read by SQL and keeps it in step with the text of the edit
 * it belongs to. Opening the popup reloads the accounts, then text changes move the focused node
 * through LocaliserCompte, while a cell click or Enter goes through ChoisirCompte, which writes
 * the number and closes. The node map, the ordered node list and the completion list are filled
 * together by AjouterCompte and emptied together by ViderComptes. Two flags, FChargement and
 * FChoix, keep the editor's own loading and writing from starting a search. Hints for the edit and
 * for trees share one replaceable provider.
 */
#include "kit/Kv7PopupEditComptable.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "kit/KvEditorRepository.h"
#include "platform/Inscription.h"

#include <QtCore/QScopedValueRollback>
#include <QtCore/QStringListModel>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace {

// Removal goes by class name alone, so both lambdas must pass the same one.
const TInscription gInscription(
    [] {
        KvEditorRepository::Register(QStringLiteral("Tkv7PopupEditComptableProperties"),
                                     QStringLiteral("Popup7EditComptable |Représente un control éditeur avec "
                                                    "une liste déroulante pour le plan comptable"));
    },
    [] { KvEditorRepository::Unregister(QStringLiteral("Tkv7PopupEditComptableProperties")); });

// The static sits inside a function so that it is built at the first call, which keeps it usable
// from code that runs during static initialisation, whatever the order of the units.
std::unique_ptr<IKvFournisseurHintCompte> &FournisseurInstalle() {
    static std::unique_ptr<IKvFournisseurHintCompte> p;
    return p;
}

// The two strings are paired by position, 24 characters each: the É at index 6 becomes the E at
// index 6. A letter added to one needs its counterpart at the same index in the other.
const QString Accentuees = QStringLiteral("ÀÂÄÁÃÇÉÈÊËÎÏÍÌÔÖÓÒÕÛÜÚÙŸ");
const QString Simples = QStringLiteral("AAAAACEEEEIIIIOOOOOUUUUY");

// ChargerComptes reads the columns by position, 0 for the number and 1 for the label. The order
// matters too: AjouterCompte looks for a parent among the accounts already added, so 40 has to
// come before 401.
const char *SqlComptes =
    "select p.cpnumero, p.libcompte from comptacomptes p where p.actif IS TRUE order by p.cpnumero";

} // namespace

// ---------------------------------------------------------------------------------------------
// Hints

void KvHintComptes::Installer(std::unique_ptr<IKvFournisseurHintCompte> AFournisseur) {
    // The previous provider is destroyed here, so a pointer obtained earlier from Fournisseur must
    // not be kept across this call.
    FournisseurInstalle() = std::move(AFournisseur);
}

IKvFournisseurHintCompte *KvHintComptes::Fournisseur() {
    return FournisseurInstalle().get();
}

// AMaxWidth is written only once a provider and a non-blank text are present, so callers
// initialise it themselves. The width is 560 pixels at 96 dpi, scaled to the control: 120 dpi
// gives 700.
QString KvHintComptes::Texte(const QWidget *AControl, const QString &ATexte, int *AMaxWidth) {
    IKvFournisseurHintCompte *f = Fournisseur();
    const QString numero = ATexte.trimmed();
    if (!f || numero.isEmpty())
        return QString();
    const QString hint = f->HintCompte(numero);
    if (AMaxWidth)
        *AMaxWidth = qRound(560.0 * (AControl ? AControl->logicalDpiX() : 96) / 96.0);
    return hint;
}

void KvHintComptes::Montrer(const QPoint &AGlobalPos, QWidget *AControl, const QRect &ARect,
                            const QString &AHint, int AMaxWidth) {
    // A plain-text tooltip does not wrap, so a hint wider than AMaxWidth is put in a table of that
    // width. Escaping comes before the line breaks are replaced; in the other order the <br> tags
    // would themselves be escaped and shown as text.
    QString text = AHint;
    if (AControl && AControl->fontMetrics().horizontalAdvance(AHint) > AMaxWidth)
        text = QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                   .arg(AMaxWidth)
                   .arg(AHint.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    QToolTip::showText(AGlobalPos, text, AControl, ARect, 30000);
}

// Used on both the typed words and the labels, so that "cloture" finds "Clôture": both become
// "CLOTURE". Characters absent from the table are kept as upper-cased.
QString KvHintComptes::Normaliser(const QString &ATexte) {
    QString s = QLocale().toUpper(ATexte);
    for (QChar &c : s) {
        const qsizetype i = Accentuees.indexOf(c);
        if (i >= 0)
            c = Simples.at(i);
    }
    return s;
}

TkvHintArbreComptes::TkvHintArbreComptes(TKvTreeList *ATree, int AColonne)
    : QObject(ATree), FTree(ATree), FViewport(ATree->viewport()), FColonne(AColonne) {
    FViewport->installEventFilter(this);
}

TkvHintArbreComptes::~TkvHintArbreComptes() {
    if (FViewport)
        FViewport->removeEventFilter(this);
}

// Tooltip events of the viewport end here whether or not there is a hint; with none, a hint still
// showing for another node is hidden. Other events go on to the base class.
bool TkvHintArbreComptes::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() != QEvent::ToolTip || watched != FViewport)
        return QObject::eventFilter(watched, e);
    auto *he = static_cast<QHelpEvent *>(e);
    TKvTreeNode *node = FTree->NodeAt(he->pos());
    int maxWidth = 0;
    const QString hint = node ? KvHintComptes::Texte(FTree, node->text(FColonne), &maxWidth) : QString();
    if (hint.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    // The hint covers the node: moving to another node asks again.
    KvHintComptes::Montrer(he->globalPos(), FTree->viewport(), FTree->NodeRect(node), hint, maxWidth);
    return true;
}

// The existing hint is looked for among the tree's direct children, which holds because the hint's
// constructor makes the tree its parent. The test is a dynamic_cast since the class has no
// Q_OBJECT macro for qobject_cast to rely on. A second call with another column changes nothing.
void BrancherHintArbreComptes(TKvTreeList *ATree, int AColonne) {
    if (!ATree || AColonne < 0 || AColonne >= ATree->columnCount())
        return;
    for (QObject *child : ATree->children())
        if (dynamic_cast<TkvHintArbreComptes *>(child))
            return;
    TkvHintArbreComptes::Creer(ATree, AColonne);
}

// ---------------------------------------------------------------------------------------------
// Editor

Tkv7CustomPopupEditComptable::Tkv7CustomPopupEditComptable(QWidget *parent)
    : TKvDropDownEdit(parent), FLookupModel(new QStringListModel(this)), FCompleter(new QCompleter(this)) {
    TKvDropDownWindow *popup = PopupWindow();
    auto *band = new QLabel(QStringLiteral("Plan comptable"), popup);
    band->setAlignment(Qt::AlignCenter);
    band->setFrameShape(QFrame::StyledPanel);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Button);
    band->setContentsMargins(0, 2, 0, 2);
    popup->ClientLayout()->addWidget(band);
    FTree = new TKvTreeList(popup);
    FTreeNoCpt = FTree->AddColumn(QStringLiteral("N° compte"), 110);
    FTreeLib = FTree->AddColumn(QStringLiteral("Libellé"), 340);
    FTree->SetColumnsAutoWidth(true);
    FTree->setIndentation(12); // deep account numbers stay readable in their column
    // The keyboard focus stays in the edit; DropDownKey moves the tree's focused node on its
    // behalf.
    FTree->setFocusPolicy(Qt::NoFocus);
    FTree->SetFocusFollowsPointer(true);
    FTree->OnNodeMouseUp = [this](TKvTreeNode *n, TKvTreeHit h) {
        UserAction([=, this] { NoeudRelache(n, h); });
    };
    popup->ClientLayout()->addWidget(FTree, 1);
    // Must follow the AddColumn calls, because a column index beyond the tree's count is refused
    // without notice.
    BrancherHintArbreComptes(FTree, FTreeNoCpt);
    SetPopupMinSize(QSize(Tkv7PopupEditComptableProperties::PopupMinWidth,
                          Tkv7PopupEditComptableProperties::PopupMinHeight));
    SetPopupSizeable(true);

    FCompleter->setModel(FLookupModel);
    FCompleter->setCompletionMode(QCompleter::InlineCompletion);
    FCompleter->setCaseSensitivity(Qt::CaseSensitive);
    setCompleter(FCompleter);

    // Typing searches the tree only while it is dropped down. FChoix excludes the text written by
    // ChoisirCompte, whose node is already the chosen one.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (DroppedDown() && !FChargement && !FChoix)
            LocaliserCompte(text());
    });
}

Tkv7CustomPopupEditComptable::~Tkv7CustomPopupEditComptable() {
    FChargement = true; // no search while the tree goes
}

void Tkv7CustomPopupEditComptable::ViderComptes() {
    FTree->Clear();
    FNoeuds.clear();
    FOrdre.clear();
    FLookup.clear();
    FLookupModel->setStringList(FLookup);
}

// Shortens the number one character at a time and returns the first prefix that is loaded. For
// 40110 with 4 and 401 loaded, it tries 4011, then 401, and stops there. The number itself is not
// tested, and a single character has no parent.
QString Tkv7CustomPopupEditComptable::CompteParent(const QString &ANumero) const {
    QString prefix = ANumero.trimmed();
    while (prefix.size() >= 2) {
        prefix.chop(1);
        if (FNoeuds.contains(prefix))
            return prefix;
    }
    return QString();
}

// Blank and duplicate numbers are dropped, so the first label met for a number stays. Without a
// parent, CompteParent gives an empty string, which is not a key of the map, and the node is added
// with a null parent. Nodes already placed are not moved: adding 40 after 401 does not put 401
// under it.
void Tkv7CustomPopupEditComptable::AjouterCompte(const QString &ANumero, const QString &ALibelle) {
    const QString numero = ANumero.trimmed();
    if (numero.isEmpty() || FNoeuds.contains(numero))
        return;
    TKvTreeNode *parent = FNoeuds.value(CompteParent(numero));
    TKvTreeNode *node = FTree->AddNode(parent);
    node->setText(FTreeNoCpt, numero);
    node->setText(FTreeLib, ALibelle);
    FNoeuds.insert(numero, node);
    FOrdre.push_back(node);
    FLookup.append(numero);
    // During an update the model is left alone; ChargerComptes hands it the whole list once at the
    // end instead of once per account.
    if (!FTree->Updating())
        FLookupModel->setStringList(FLookup);
}

// Without a connection the accounts already loaded stay. Otherwise they are cleared before the
// statement runs, so a failing Execute leaves the tree empty.
void Tkv7CustomPopupEditComptable::ChargerComptes() {
    TKvPgDataBase *db = FProperties.Database() ? FProperties.Database() : GetFactDatabase();
    if (!db)
        return;
    auto sql = TKvPgSql::CreateRead(db, QString::fromUtf8(SqlComptes));
    QScopedValueRollback<bool> loading(FChargement, true);
    FTree->BeginUpdate();
    // Ends the update on an exception as well. Being declared after the rollback it is destroyed
    // first, so FChargement is still true while the tree and the completion model are refreshed.
    struct End {
        Tkv7CustomPopupEditComptable *e;
        ~End() {
            e->FTree->EndUpdate();
            e->FLookupModel->setStringList(e->FLookup);
        }
    } end{this};
    ViderComptes();
    sql->Execute();
    const int n = sql->RecordCount();
    FOrdre.reserve(size_t(n));
    FNoeuds.reserve(n);
    for (int r = 0; r < n; ++r)
        AjouterCompte(sql->AsString(0, r), sql->AsString(1, r));
}

QStringList Tkv7CustomPopupEditComptable::LookupItems() const {
    return FLookupModel->stringList();
}

// A text starting with a digit is matched by number, dropping its last character until some
// account begins with what remains: with 40, 401 and 4011 loaded, 4019 fails, then 401 finds
// account 401. Longer prefixes are tried against the whole list first, so the closest match wins
// over list order. Other texts are searched within the labels, and the first account in loading
// order is returned.
TKvTreeNode *Tkv7CustomPopupEditComptable::ChercherCompte(const QString &ATexte) const {
    const QString texte = ATexte.trimmed();
    if (FOrdre.empty() || texte.isEmpty())
        return nullptr;
    const QChar first = texte.at(0);
    if (first >= QLatin1Char('0') && first <= QLatin1Char('9')) {
        for (QString prefix = texte; !prefix.isEmpty(); prefix.chop(1))
            for (TKvTreeNode *node : FOrdre)
                if (node->text(FTreeNoCpt).startsWith(prefix, Qt::CaseSensitive))
                    return node;
        return nullptr;
    }
    const QString cle = KvHintComptes::Normaliser(texte);
    for (TKvTreeNode *node : FOrdre)
        if (KvHintComptes::Normaliser(node->text(FTreeLib)).contains(cle))
            return node;
    return nullptr;
}

void Tkv7CustomPopupEditComptable::LocaliserCompte(const QString &ATexte) {
    if (TKvTreeNode *node = ChercherCompte(ATexte))
        FTree->ShowNode(node);
}

void Tkv7CustomPopupEditComptable::ChoisirCompte(TKvTreeNode *ANode) {
    if (!ANode)
        return;
    {
        // The flag is raised around both the text change and UserChanged, then restored before the
        // popup closes.
        QScopedValueRollback<bool> choix(FChoix, true);
        setText(ANode->text(FTreeNoCpt));
        UserChanged(); // the user's choice: a bound field receives it
    }
    selectAll();
    CloseUp(TDropDownCloseReason::Enter);
}

// The reload must come first, since the search walks the nodes it creates and the earlier ones are
// gone.
void Tkv7CustomPopupEditComptable::InitPopup() {
    ChargerComptes();
    LocaliserCompte(text());
}

void Tkv7CustomPopupEditComptable::PopupShown() {
    LocaliserCompte(text());
}

// Width and height are raised separately: with the 380 by 250 minimum, a 300 by 400 window gives
// 380 by 400.
QSize Tkv7CustomPopupEditComptable::PreferredPopupSize() {
    // The size the user last gave the frame, as long as it is not below the minimum.
    return PopupWindow()->size().expandedTo(PopupMinSize());
}

// With no focused node, either direction starts at the first root.
void Tkv7CustomPopupEditComptable::Deplacer(int ADelta) {
    TKvTreeNode *node = FTree->FocusedNode();
    node = node ? FTree->VisibleNodeFrom(node, ADelta) : FTree->FirstRoot();
    if (node)
        FTree->ShowNode(node);
}

// Moving through the tree leaves the text as it is until Enter chooses the focused node. Enter
// without a focused node, and keys combined with Alt, are reported as not handled.
bool Tkv7CustomPopupEditComptable::DropDownKey(QKeyEvent *e) {
    if (e->modifiers() & Qt::AltModifier)
        return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (TKvTreeNode *node = FTree->FocusedNode()) {
            ChoisirCompte(node);
            return true;
        }
        return false;
    case Qt::Key_PageUp:
        Deplacer(-10);
        return true;
    case Qt::Key_PageDown:
        Deplacer(10);
        return true;
    case Qt::Key_Up:
        Deplacer(-1);
        return true;
    case Qt::Key_Down:
        Deplacer(1);
        return true;
    default:
        return false;
    }
}

// A release on another part of the tree than a cell chooses nothing and leaves the popup open.
void Tkv7CustomPopupEditComptable::NoeudRelache(TKvTreeNode *ANode, TKvTreeHit AHit) {
    if (AHit == TKvTreeHit::Cell)
        ChoisirCompte(ANode);
}

// A tooltip set on the editor itself takes precedence over the account hint; the base class also
// handles the event when there is no hint.
bool Tkv7CustomPopupEditComptable::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        int maxWidth = 0;
        const QString hint = KvHintComptes::Texte(this, text(), &maxWidth);
        if (!hint.isEmpty()) {
            KvHintComptes::Montrer(static_cast<QHelpEvent *>(e)->globalPos(), this, rect(), hint, maxWidth);
            return true;
        }
    }
    return TKvDropDownEdit::event(e);
}
