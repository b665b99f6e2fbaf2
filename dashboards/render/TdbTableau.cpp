// The table and cross-table elements of the renderer: a read-only grid of chosen result columns
// with the variation against the comparison, the objective and its realisation, rows coloured by
// thresholds or objective and footer sums; and a pivot of the measure by the two axes.

#include "dashboards/render/TdbIndicateur.h"
#include "dashboards/render/TdbRendu.h"
#include "dashboards/render/TdbVisuels.h"
#include "platform/FormatFloat.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSource.h"
#include "platform/grid/GridPivot.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QObject>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <cmath>

// The rows of a table element, by column; owned by its grid.
class TTdbSourceTableau final : public QObject, public TGridDataSource {
public:
    explicit TTdbSourceTableau(QObject *AOwner) : QObject(AOwner) {}
    int GetRecordCount() override { return FLignes; }
    QVariant GetValue(int ARecord, int AItem) override {
        if (AItem < 0 || std::size_t(AItem) >= FColonnes.size() || ARecord < 0 || ARecord >= FLignes)
            return {};
        return FColonnes[std::size_t(AItem)][std::size_t(ARecord)];
    }
    bool CanEditItem(int) const override { return false; }
    void Preparer(int AColonnes, int ALignes) {
        FLignes = ALignes;
        FColonnes.assign(std::size_t(AColonnes), std::vector<QVariant>(std::size_t(ALignes)));
    }
    std::vector<QVariant> &Colonne(int AItem) { return FColonnes[std::size_t(AItem)]; }

private:
    int FLignes = 0;
    std::vector<std::vector<QVariant>> FColonnes;
};

namespace {

bool EstNulTableau(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

} // namespace

void TTdbRendu::CreerTableau(TTdbElementAffiche *A) {
    auto *grille = new TGridTableView;
    A->Grille = grille;
    A->Vue = grille;
    A->DonneesTableau = new TTdbSourceTableau(grille);
    grille->DataController()->SetCustomDataSource(A->DonneesTableau);
    QPointer<TTdbRendu> rendu(this);
    grille->OnCellDblClick = [rendu, A](TGridTableView *, int, TGridColumn *) {
        if (rendu && rendu->Existe(A))
            rendu->VueDblClick(A);
    };
    grille->OnCustomDrawCell = [rendu, A](TGridTableView *, TGridCellDrawInfo &AInfo) {
        if (rendu && rendu->Existe(A))
            rendu->VueDessinCellule(A, AInfo);
    };
    TGridOptionsData &data = grille->OptionsData();
    data.Editing = false;
    data.Deleting = false;
    data.Inserting = false;
    grille->OptionsView().GroupByBox = false;
    grille->OptionsView().Indicator = false;
    grille->OptionsView().Footer = true;
    grille->OptionsSelection().CellSelect = false;
    grille->OptionsCustomize().ColumnFiltering = false;
    grille->OptionsCustomize().ColumnGrouping = false;
    grille->OptionsBehavior().CellHints = true;
    grille->OptionsChanged();
    // the columns keep their widths, the last one takes what is left of the width
    grille->Table()->horizontalHeader()->setStretchLastSection(true);

    for (const TTdbColonneTableau &d : ColonnesTableau(A->Config.Colonnes, A->Source, A->Mesure, A->AvecObjectif)) {
        TGridColumn *c = grille->CreateColumn();
        c->SetName(d.Nom);
        c->SetCaption(d.Titre);
        c->SetEditing(false);
        c->SetFiltering(false);
        c->SetGrouping(false);
        c->SetTag(d.Tag);
        if (d.Format != tfTexte) {
            c->SetValueType(TGridValueType::Float);
            c->SetHeaderAlignment(TGridAlign::Right);
            c->SetFooterAlignment(TGridAlign::Right);
            c->SetAlignment(TGridAlign::Right);
            c->SetWidth(100);
            c->SetOnGetDisplayText(
                [rendu, A](TGridColumn *AColonne, int ARecord, QString &ATexte) {
                    if (rendu && rendu->Existe(A))
                        rendu->ColonneTexteAffiche(A, AColonne, ARecord, ATexte);
                },
                this);
            if (d.Agregation == taSomme)
                c->SetFooterSummary(TGridSummaryKind::Sum,
                                    d.Format == tfTaux ? QStringLiteral("0.0 %") : QStringLiteral("#,##0"));
        } else {
            c->SetValueType(TGridValueType::String);
            c->SetWidth(200);
        }
        A->Formats << d.Format;
        A->Noms << d.Nom;
    }
    AjouterControle(A, grille);
}

void TTdbRendu::VueDblClick(TTdbElementAffiche *A) {
    if (FOnDblClick)
        FOnDblClick(A->Grille);
}

void TTdbRendu::ColonneTexteAffiche(TTdbElementAffiche *A, TGridColumn *AColonne, int ARecord, QString &ATexte) {
    const QVariant v = A->Grille->DataController()->Value(ARecord, AColonne->Index());
    if (EstNulTableau(v)) {
        ATexte.clear();
        return;
    }
    if (AColonne->Tag() == TagVariationTdb) {
        const double x = v.toDouble();
        ATexte = Signe(x) + FormatFloat(QStringLiteral("0.0"), x * 100) + QStringLiteral(" %");
        return;
    }
    const int i = AColonne->Index();
    const TTdbFormat f = i >= 0 && i < A->Formats.size() ? A->Formats.at(i) : tfNombre;
    ATexte = f == tfMontant ? FormatFloat(QStringLiteral("#,##0"), v.toDouble()) : FormaterValeur(f, v);
}

void TTdbRendu::VueDessinCellule(TTdbElementAffiche *A, TGridCellDrawInfo &AInfo) {
    if (!AInfo.Column)
        return;
    const int c = AInfo.Column->Index();
    const int r = AInfo.RecordIndex;
    if (c < 0 || c >= A->Noms.size() || r < 0 || r >= A->Couleurs.size() || A->Couleurs.at(r) == tcoAucune)
        return;
    if (A->Noms.at(c).compare(A->Mesure, Qt::CaseInsensitive) != 0 && AInfo.Column->Tag() != TagRealisationTdb)
        return;
    AInfo.TextColor = Couleur(A->Couleurs.at(r));
    AInfo.Font.setBold(true);
}

void TTdbRendu::RemplirTableau(TTdbElementAffiche *A, const TTdbResultat &R) {
    A->ItmControle->SetVisible(true);
    const QString K = A->Source.ColonneComparaison(A->Mesure);
    TTdbColonne mesure;
    const bool PM = A->Source.Colonne(A->Mesure, mesure) && mesure.PlusMieux;
    TGridTableView *g = A->Grille;
    const bool comparaison = A->Comparaison != tcAucune;
    for (int i = 0; i < g->ColumnCount() && i < A->Noms.size(); ++i) {
        TGridColumn *c = g->Columns(i);
        TTdbColonne s;
        const bool deComparaison = A->Source.Colonne(A->Noms.at(i), s) && s.Role == trComparaison;
        if (c->Tag() == TagVariationTdb || deComparaison)
            c->SetVisible(comparaison);
        if (deComparaison && c->Tag() != TagVariationTdb)
            c->SetCaption(TdbComparaisonNomSerie(A->Comparaison));
    }
    const int colObjectif = R.IndexColonne(QStringLiteral("objectif"));
    const bool objectif = A->AvecObjectif && colObjectif >= 0;
    const int colMesure = R.IndexColonne(A->Mesure);
    const int colK = K.isEmpty() ? -1 : R.IndexColonne(K);
    const int colCle = R.IndexColonne(QStringLiteral("cle"));
    const int n = R.NombreLignes();
    A->Couleurs.clear();
    A->Couleurs.reserve(n);
    std::vector<int> colonnes;
    for (const QString &nom : std::as_const(A->Noms))
        colonnes.push_back(R.IndexColonne(nom));
    const int nc = int(colonnes.size());
    TTdbSourceTableau *donnees = A->DonneesTableau;
    donnees->Preparer(nc, n);
    for (int j = 0; j < n; ++j) {
        const QVariant v = colMesure >= 0 ? R.Valeur(j, colMesure) : QVariant();
        const QVariant o = objectif ? R.Valeur(j, colObjectif) : QVariant();
        double ratio = 0;
        A->Couleurs << CouleurLigneTableau(A->Config, PM, A->AvecObjectif, v, o,
                                           colCle >= 0 ? R.Valeur(j, colCle).toString() : QString(), ratio);
        for (int i = 0; i < nc; ++i) {
            const int tag = i < g->ColumnCount() ? g->Columns(i)->Tag() : 0;
            QVariant &cellule = donnees->Colonne(i)[std::size_t(j)];
            if (tag == TagVariationTdb) {
                const QVariant ref = colK >= 0 ? R.Valeur(j, colK) : QVariant();
                if (!EstNulTdb(v) && !EstNulTdb(ref)) {
                    const double x = Variation(v.toDouble(), ref.toDouble());
                    if (!std::isnan(x))
                        cellule = x;
                }
            } else if (tag == TagRealisationTdb) {
                if (!std::isnan(ratio))
                    cellule = ratio;
            } else if (colonnes[std::size_t(i)] >= 0)
                cellule = R.Valeur(j, colonnes[std::size_t(i)]);
        }
    }
    donnees->DataChanged();
    if (n == 0)
        AfficherEtat(A, QStringLiteral("Aucune donnée sur la période."), false);
}

void TTdbRendu::CreerCroise(TTdbElementAffiche *A) {
    A->AvecObjectif = false;
    TTdbColonne m;
    A->Source.Colonne(A->Mesure, m);
    auto *croise = new TGridPivotGrid;
    A->Croise = croise;
    croise->SetRowGrandTotals(m.Agregation == taSomme);
    croise->SetColumnGrandTotals(m.Agregation == taSomme);
    QPointer<TTdbRendu> rendu(this);
    auto libelle = [rendu, A](TGridPivotField *AChamp, const QVariant &AValeur, QString &ATexte) {
        if (rendu && rendu->Existe(A))
            rendu->CroiseLibelleGroupe(A, AChamp, AValeur, ATexte);
    };
    A->ChampLignes = &croise->RowField();
    A->ChampLignes->Caption = LibelleAxe(A->Config.Axe);
    A->ChampLignes->OnGetGroupText = libelle;
    A->ChampColonnes = &croise->ColumnField();
    A->ChampColonnes->Caption = LibelleAxe(A->Config.Axe2);
    A->ChampColonnes->OnGetGroupText = libelle;
    A->ChampValeur = &croise->DataField();
    A->ChampValeur->Caption = m.Titre.isEmpty() ? A->Mesure : m.Titre;
    A->ChampValeur->DisplayFormat = m.Format == tfTaux ? QStringLiteral("0.0 %") : QStringLiteral("#,##0");
    croise->OnCellDblClick = [rendu, A](TGridTableView *, int, TGridColumn *) {
        if (rendu && rendu->Existe(A) && rendu->FOnDblClick)
            rendu->FOnDblClick(A->Croise);
    };
    AjouterControle(A, croise);
}

void TTdbRendu::RemplirCroise(TTdbElementAffiche *A, const TTdbResultat &R) {
    A->ItmControle->SetVisible(true);
    const QStringList cles = ClesSecondAxe(A->Config.Axe2, A->Mesure, R);
    const int colCle = R.IndexColonne(QStringLiteral("cle"));
    const int colCle2 = R.IndexColonne(QStringLiteral("cle2"));
    const int colMesure = R.IndexColonne(A->Mesure);
    QHash<QString, int> colonnes;
    A->LibellesColonnes.clear();
    for (int i = 0; i < cles.size(); ++i) {
        colonnes.insert(cles.at(i), i);
        A->LibellesColonnes << QString();
    }
    QList<bool> libelleVu(cles.size(), false);
    QHash<QString, int> lignes;
    A->LibellesLignes.clear();
    const int n = R.NombreLignes();
    std::vector<int> indexLignes(static_cast<std::size_t>(n));
    std::vector<int> indexColonnes(static_cast<std::size_t>(n), -1);
    for (int j = 0; j < n; ++j) {
        const QString cle = colCle >= 0 ? R.Valeur(j, colCle).toString() : QString();
        auto it = lignes.constFind(cle);
        if (it == lignes.cend()) {
            it = lignes.insert(cle, int(A->LibellesLignes.size()));
            A->LibellesLignes << R.Texte(j, QStringLiteral("libelle"));
        }
        indexLignes[std::size_t(j)] = it.value();
        const QVariant v2 = colCle2 >= 0 ? R.Valeur(j, colCle2) : QVariant();
        if (!EstNulTableau(v2)) {
            const int c = colonnes.value(v2.toString(), -1);
            indexColonnes[std::size_t(j)] = c;
            if (c >= 0 && !libelleVu[c]) {
                libelleVu[c] = true;
                A->LibellesColonnes[c] = R.Texte(j, QStringLiteral("libelle2"));
            }
        }
    }
    A->Croise->BeginRecords();
    A->Croise->SetRecordCount(n);
    for (int j = 0; j < n; ++j) {
        const int c = indexColonnes[std::size_t(j)];
        A->Croise->SetRecord(j, indexLignes[std::size_t(j)], c >= 0 ? QVariant(c) : QVariant(),
                             colMesure >= 0 ? R.Valeur(j, colMesure) : QVariant());
    }
    A->Croise->EndRecords();
    if (n == 0)
        AfficherEtat(A, QStringLiteral("Aucune donnée sur la période."), false);
}

void TTdbRendu::CroiseLibelleGroupe(TTdbElementAffiche *A, TGridPivotField *AChamp, const QVariant &AValeur,
                                    QString &ATexte) {
    if (!AValeur.isValid() || AValeur.isNull())
        return;
    const int i = AValeur.toInt();
    if (AChamp == A->ChampLignes) {
        if (i >= 0 && i < A->LibellesLignes.size())
            ATexte = A->LibellesLignes.at(i);
    } else if (AChamp == A->ChampColonnes) {
        if (i >= 0 && i < A->LibellesColonnes.size())
            ATexte = A->LibellesColonnes.at(i);
    }
}
