#pragma once
// Tkv7PopupEditComptable: the editor of an account number. Its drop-down shows the dossier's
// active accounts as a tree ordered by number, where the parent of an account is the longest
// shorter number that begins it (401 under 40 under 4). Typing a number goes to the best
// matching account, typing words to the first account whose label holds them (case and French
// accents ignored); choosing an account writes its number. The chart is read again at every
// drop-down. TkvHintArbreComptes shows account hints over the number column of any tree, with
// the text of an optional hint provider.

#include "platform/popup/DropDownEdit.h"
#include "platform/popup/TreeList.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <memory>
#include <vector>

class QCompleter;
class QStringListModel;
class TKvPgDataBase;

// The optional source of account hints (the accounting area installs one when it is loaded).
class IKvFournisseurHintCompte {
public:
    virtual ~IKvFournisseurHintCompte() = default;
    // The hint of an account number; empty gives no hint.
    virtual QString HintCompte(const QString &ANumero) = 0;
};

namespace KvHintComptes {
// Installs the provider (null removes it); it lives until replaced or the program ends.
void Installer(std::unique_ptr<IKvFournisseurHintCompte> AFournisseur);
IKvFournisseurHintCompte *Fournisseur();
// The hint of a text for a control: empty without a provider, for a blank text, or when the
// provider has none. AMaxWidth receives the hint's widest line for the control's resolution.
QString Texte(const QWidget *AControl, const QString &ATexte, int *AMaxWidth = nullptr);
// Shows a hint at a global position over a rectangle of a control (30 seconds at most).
void Montrer(const QPoint &AGlobalPos, QWidget *AControl, const QRect &ARect, const QString &AHint,
             int AMaxWidth);
// Upper case, then the 24 accented capitals of French replaced by their plain letters.
QString Normaliser(const QString &ATexte);
} // namespace KvHintComptes

// Shows account hints over the account-number column of a tree.
class TkvHintArbreComptes : public QObject {
public:
    // Owned by the tree.
    TkvHintArbreComptes(TKvTreeList *ATree, int AColonne);
    ~TkvHintArbreComptes() override;
    static TkvHintArbreComptes *Creer(TKvTreeList *ATree, int AColonne) {
        return new TkvHintArbreComptes(ATree, AColonne);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    TKvTreeList *FTree;
    QPointer<QWidget> FViewport; // gone first when the tree itself is destroyed
    int FColonne;
};

// Attaches the hint to a tree's account-number column, unless the tree or column is missing or
// the tree already has one.
void BrancherHintArbreComptes(TKvTreeList *ATree, int AColonne);

class Tkv7PopupEditComptableProperties {
public:
    // None: the dossier connection.
    TKvPgDataBase *Database() const { return FDatabase; }
    void SetDatabase(TKvPgDataBase *v) { FDatabase = v; }
    static constexpr int PopupMinWidth = 380;
    static constexpr int PopupMinHeight = 250;
    void Assign(const Tkv7PopupEditComptableProperties &ASource) { FDatabase = ASource.FDatabase; }

private:
    TKvPgDataBase *FDatabase = nullptr;
};

class Tkv7CustomPopupEditComptable : public TKvDropDownEdit {
public:
    explicit Tkv7CustomPopupEditComptable(QWidget *parent = nullptr);
    ~Tkv7CustomPopupEditComptable() override;

    Tkv7PopupEditComptableProperties &Properties() { return FProperties; }
    Tkv7PopupEditComptableProperties &ActiveProperties() { return FProperties; }
    TKvTreeList *Tree() const { return FTree; }
    int ColonneNumero() const { return FTreeNoCpt; }
    int ColonneLibelle() const { return FTreeLib; }

    // Reads the active accounts again (nothing without a connection).
    void ChargerComptes();
    void AjouterCompte(const QString &ANumero, const QString &ALibelle);
    void ViderComptes();
    QString CompteParent(const QString &ANumero) const;
    TKvTreeNode *ChercherCompte(const QString &ATexte) const;
    // Shows the account a text designates (focus unchanged when none does).
    void LocaliserCompte(const QString &ATexte);
    void ChoisirCompte(TKvTreeNode *ANode);
    int CompteCount() const { return int(FOrdre.size()); }
    // The numbers the editor completes typed text from.
    QStringList LookupItems() const;

protected:
    void InitPopup() override;
    void PopupShown() override;
    QSize PreferredPopupSize() override;
    bool DropDownKey(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    void Deplacer(int ADelta);
    void NoeudRelache(TKvTreeNode *ANode, TKvTreeHit AHit);

    Tkv7PopupEditComptableProperties FProperties;
    TKvTreeList *FTree;
    int FTreeNoCpt = 0;
    int FTreeLib = 1;
    QHash<QString, TKvTreeNode *> FNoeuds;
    std::vector<TKvTreeNode *> FOrdre;
    QStringList FLookup;
    QStringListModel *FLookupModel;
    QCompleter *FCompleter;
    bool FChoix = false;
    bool FChargement = false;
};

class Tkv7PopupEditComptable : public Tkv7CustomPopupEditComptable {
public:
    using Tkv7CustomPopupEditComptable::Tkv7CustomPopupEditComptable;
};

// The field-bound form: bind it with SetDataBinding (the editors' one field binding).
class Tkv7DBPopupEditComptable : public Tkv7CustomPopupEditComptable {
public:
    using Tkv7CustomPopupEditComptable::Tkv7CustomPopupEditComptable;
};
