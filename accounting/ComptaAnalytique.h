#pragma once
// The analytic workspace: six read-only views of one exercise computed by the dossier's analytic
// functions (the balance and result of the sections, the analytic ledger, the entries not yet
// allocated on an axis, the full cost of production records, their reconciliation with the
// general accounts, the follow-up of annual budgets), all on one grid of fixed columns whose
// captions each view sets. From three of them the user acts: allocates an unallocated entry to
// one section, enters the annual budget of a section, and values the work in progress of
// unfinished production and generates its draft piece (debit 331, credit 723). Every figure and
// every write is the server's; the window passes the filters and shows the rows.

#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QLabel;
class QPushButton;
class TKvCheckBox;
class TKvComboBox;
class TLayoutItem;

// A budget amount as typed: trimmed, every "." read as the regional decimal separator, then read
// with the regional formats; a text that does not read counts as 0.
double ComptaAnalytLireMontant(const QString &ATexte);

class TFrComptaAnalytique : public TFrComptaListeBase {
    Q_OBJECT
public:
    enum TVue { VueBalance, VueGrandLivre, VueNonVentilees, VueCoutRevient, VueRapprochement, VueBudget };
    static constexpr int NombreVues = 6;

    explicit TFrComptaAnalytique(QWidget *AOwner);
    ~TFrComptaAnalytique() override;

    // The view a code opens on, compared without regard to case; empty or unknown: the balance.
    static int VueDuCode(const QString &ACode);
    static const QStringList &CodesVues();
    // The statement of a view, over one call of its function.
    static QString SqlVue(int AVue);

    // Settles the period and the view, loads the axes and sections, clears the dates, sets the
    // option box for the view (checked for the ledger only) and refreshes.
    void Initialiser(const TGUID &APeriode, const QString &AVue) override;
    // Shows the controls and the columns of the current view.
    void AppliquerVue();

    // Handlers.
    void Charger();
    void AxeModifie();
    void SectionModifiee();
    void OuvrirPiece();
    void VentilerSelection();
    void SaisirBudget();
    void CalculerEncoursProd();

    void Actualiser(const TGUID &AId) override;
    bool OuvrirEnregistrement(int AButton) override;
    void LoadParams() override;
    QString GetTitleNode() override;

    // How a piece is opened (OuvrirPieceComptable); tests put a recorder in its place.
    std::function<void(QWidget *AOwner, const TGUID &APiece, const TGUID &APeriode)> OuvreurPiece;
    // Today, for the valuation date of the work in progress when no end date is set.
    std::function<QDate()> Aujourdhui;

    int Vue() const;
    TGUID Axe() const;
    TGUID Section() const;
    const QList<TGUID> &Axes() const { return FAxes; }
    const QList<TGUID> &Sections() const { return FSections; }
    TKvComboBox *cbVue() const { return FcbVue; }
    TKvComboBox *cbAxe() const { return FcbAxe; }
    TKvComboBox *cbSection() const { return FcbSection; }
    TKvCheckBox *chOption() const { return FchOption; }
    QPushButton *btActualiser() const { return FbtActualiser; }
    QPushButton *btPiece() const { return FbtPiece; }
    QPushButton *btVentiler() const { return FbtVentiler; }
    QPushButton *btBudget() const { return FbtBudget; }
    QPushButton *btEncours() const { return FbtEncours; }
    QPushButton *btAnnuler() const { return FbtAnnuler; }
    QLabel *lbEtat() const { return FlbEtat; }
    // The layout item of a control by its name ("itmAxe", "itmSection", "itmOption", "itmPiece",
    // "itmVentiler", "itmBudget", "itmEncours", "itmAnnuler").
    TLayoutItem *Item(const QString &ANom) const;

protected:
    void InitialiserListe() override;
    void AppliquerDroitsActions() override;
    void AfficherStatut(const QString &ATexte) override;
    QWidget *BoutonAnnulerChargement() const override;

private:
    void Construire();
    void ChargerAxes();
    void ChargerSections();
    void EcrireStatut();
    // The ledger's answer, sent in the background, is in: the grid fills and the status line
    // follows; a failure restores the statement and the status line of before (ASql, AStatut).
    void RecevoirGrandLivre(const QStringList &ASql, const QString &AStatut);
    QString ValeurFocus(const char *AChamp) const;
    // Raises the refusal of an action the group may not run.
    void ExigerGeneration() const;

    QList<TGUID> FAxes;
    QList<TGUID> FSections;

    TKvComboBox *FcbVue = nullptr;
    TKvComboBox *FcbAxe = nullptr;
    TKvComboBox *FcbSection = nullptr;
    TKvCheckBox *FchOption = nullptr;
    QPushButton *FbtActualiser = nullptr;
    QPushButton *FbtPiece = nullptr;
    QPushButton *FbtVentiler = nullptr;
    QPushButton *FbtBudget = nullptr;
    QPushButton *FbtEncours = nullptr;
    QPushButton *FbtAnnuler = nullptr;
    QLabel *FlbEtat = nullptr;
};

// The MDI window of the analytic workspace.
class TFoComptaAnalytique : public TFoComptaBase {
public:
    explicit TFoComptaAnalytique(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *AInfo) override;
    TFrComptaAnalytique *Analytique() const;

    // Opens a new window on APeriode showing the view of code AVue ("balance", "grand_livre",
    // "non_ventilees", "cout_revient", "rapprochement_prod", "budget"; any other: the balance).
    // AOwner is not used.
    static void Executer(QWidget *AOwner, const TGUID &APeriode, const QString &AVue);

protected:
    bool AvecVue() const override { return true; }
};
