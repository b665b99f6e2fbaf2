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

// The rows of a table element, by column: texts, or numbers with their Null flags (the footer's
// sums read those without variants); owned by its grid.
class TTdbSourceTableau final : public QObject, public TGridDataSource {
public:
    // Preparer sizes either Textes or Nombres, never both, while Nuls has one flag per row. Texte
    // is not fixed for the life of a result: RemplirTableau turns a number column to text when it
    // meets a value that is no number, so test Texte at each access.
    struct TColonneTableau {
        bool Texte = false;
        std::vector<QString> Textes;
        std::vector<double> Nombres;
        std::vector<char> Nuls;
    };
    explicit TTdbSourceTableau(QObject *AOwner) : QObject(AOwner) {}
    int GetRecordCount() override { return FLignes; }
    // A Null cell and an index out of range both give an invalid QVariant, which the display code
    // treats as an empty cell.
    QVariant GetValue(int ARecord, int AItem) override {
        if (AItem < 0 || std::size_t(AItem) >= FColonnes.size() || ARecord < 0 || ARecord >= FLignes)
            return {};
        const TColonneTableau &c = FColonnes[std::size_t(AItem)];
        const std::size_t r = std::size_t(ARecord);
        if (c.Nuls[r])
            return {};
        return c.Texte ? QVariant(c.Textes[r]) : QVariant(c.Nombres[r]);
    }
    // A text column answers false and leaves the output arrays untouched. ARecords null means rows
    // 0 to ACount - 1.
    bool GetNumbers(int AItem, const int *ARecords, int ACount, double *AValues, bool *ANulls) override {
        if (AItem < 0 || std::size_t(AItem) >= FColonnes.size() || FColonnes[std::size_t(AItem)].Texte)
            return false;
        const TColonneTableau &c = FColonnes[std::size_t(AItem)];
        for (int i = 0; i < ACount; ++i) {
            const int r = ARecords ? ARecords[i] : i;
            const bool dedans = r >= 0 && r < FLignes;
            // The range test comes first so that a row outside the table is flagged Null without
            // its index ever reaching the vectors.
            ANulls[i] = !dedans || c.Nuls[std::size_t(r)];
            AValues[i] = ANulls[i] ? 0 : c.Nombres[std::size_t(r)];
        }
        return true;
    }
    bool CanEditItem(int) const override { return false; }
    // Columns of ALignes Null cells; ATextes says which hold texts.
    void Preparer(const std::vector<bool> &ATextes, int ALignes) {
        FLignes = ALignes;
        // Assigning fresh columns drops everything from the previous result, including a switch to
        // text, so each result starts again from the types given in ATextes.
        FColonnes.assign(ATextes.size(), TColonneTableau());
        for (std::size_t i = 0; i < ATextes.size(); ++i) {
            TColonneTableau &c = FColonnes[i];
            c.Texte = ATextes[i];
            if (c.Texte)
                c.Textes.assign(std::size_t(ALignes), QString());
            else
                c.Nombres.assign(std::size_t(ALignes), 0.0);
            // Cells start Null, so one that is never filled shows as empty and not as zero. The
            // grid is told nothing here; RemplirTableau calls DataChanged once the cells are
            // filled.
            c.Nuls.assign(std::size_t(ALignes), 1);
        }
    }
    // The index is not checked: it must be below the size of the vector last given to Preparer.
    TColonneTableau &Colonne(int AItem) { return FColonnes[std::size_t(AItem)]; }

private:
    int FLignes = 0;
    std::vector<TColonneTableau> FColonnes;
};

namespace {

bool EstNulTableau(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

} // namespace

// Builds the grid and its columns once, from the definition; results later change only cells,
// captions and visibility. Formats and Noms receive one entry per column in creation order, and
// the fill, text and drawing methods all index them by the column's position.
void TTdbRendu::CreerTableau(TTdbElementAffiche *A) {
    auto *grille = new TGridTableView;
    A->Grille = grille;
    A->Vue = grille;
    A->DonneesTableau = new TTdbSourceTableau(grille);
    grille->DataController()->SetCustomDataSource(A->DonneesTableau);
    // The callbacks hold a bare element pointer, so each one tests that the renderer is alive and
    // then asks it whether the element still exists. The order matters, since Existe is itself a
    // call on the renderer.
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

    for (const TTdbColonneTableau &d :
         ColonnesTableau(A->Config.Colonnes, A->Source, A->Mesure, A->AvecObjectif)) {
        TGridColumn *c = grille->CreateColumn();
        c->SetName(d.Nom);
        c->SetCaption(d.Titre);
        c->SetEditing(false);
        c->SetFiltering(false);
        c->SetGrouping(false);
        // The tag marks the columns whose cells are computed (variation and realisation);
        // RemplirTableau tests it before looking for a result column of that name.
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
            // Only a measure that adds up gets a footer: the sum of averages or of rates over the
            // rows would mean nothing.
            if (d.Agregation == taSomme)
                c->SetFooterSummary(TGridSummaryKind::Sum,
                                    d.Format == tfTaux ? QStringLiteral("0.0 %") : QStringLiteral("#,##0"));
        } else {
            c->SetValueType(TGridValueType::String);
            c->SetWidth(200);
        }
        // Keep these two appends in step with CreateColumn: skipping one would shift the formats
        // and names of all the columns after it.
        A->Formats << d.Format;
        A->Noms << d.Nom;
    }
    AjouterControle(A, grille);
}

// Hands the host the grid itself, from which ElementDe can find the element again.
void TTdbRendu::VueDblClick(TTdbElementAffiche *A) {
    if (FOnDblClick)
        FOnDblClick(A->Grille);
}

// Works from the stored value on each call, so the cells keep raw numbers for the footer's sums
// and only the text is formatted.
void TTdbRendu::ColonneTexteAffiche(TTdbElementAffiche *A, TGridColumn *AColonne, int ARecord,
                                    QString &ATexte) {
    const QVariant v = A->Grille->DataController()->Value(ARecord, AColonne->Index());
    if (EstNulTableau(v)) {
        ATexte.clear();
        return;
    }
    // A variation is stored as a fraction: 0.125 is multiplied by 100 and shown as 12.5 percent,
    // preceded by what Signe returns.
    if (AColonne->Tag() == TagVariationTdb) {
        const double x = v.toDouble();
        ATexte = Signe(x) + FormatFloat(QStringLiteral("0.0"), x * 100) + QStringLiteral(" %");
        return;
    }
    const int i = AColonne->Index();
    // A column without a recorded format is shown as a plain number.
    const TTdbFormat f = i >= 0 && i < A->Formats.size() ? A->Formats.at(i) : tfNombre;
    ATexte = f == tfMontant ? FormatFloat(QStringLiteral("#,##0"), v.toDouble()) : FormaterValeur(f, v);
}

// Colours and bolds the measure and realisation cells of a row that RemplirTableau gave a colour;
// the other cells keep the grid's look. Couleurs is indexed by record, which is the row number in
// the result.
void TTdbRendu::VueDessinCellule(TTdbElementAffiche *A, TGridCellDrawInfo &AInfo) {
    if (!AInfo.Column)
        return;
    const int c = AInfo.Column->Index();
    const int r = AInfo.RecordIndex;
    if (c < 0 || c >= A->Noms.size() || r < 0 || r >= A->Couleurs.size() || A->Couleurs.at(r) == tcoAucune)
        return;
    if (A->Noms.at(c).compare(A->Mesure, Qt::CaseInsensitive) != 0 &&
        AInfo.Column->Tag() != TagRealisationTdb)
        return;
    AInfo.TextColor = Couleur(A->Couleurs.at(r));
    AInfo.Font.setBold(true);
}

// Runs for each result shown. It first adapts the columns to the comparison in force, then
// rebuilds the row colours and all the cells, and notifies the grid last. The element's Cles must
// already come from this same result, as the colour of row j is worked out with key j.
void TTdbRendu::RemplirTableau(TTdbElementAffiche *A, const TTdbResultat &R) {
    // An earlier error may have hidden the visual, so it is shown again here.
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
        // Without a comparison these columns are hidden rather than removed, which keeps the
        // column positions aligned with Noms and Formats.
        if (c->Tag() == TagVariationTdb || deComparaison)
            c->SetVisible(comparaison);
        if (deComparaison && c->Tag() != TagVariationTdb)
            c->SetCaption(TdbComparaisonNomSerie(A->Comparaison));
    }
    const int colObjectif = R.IndexColonne(QStringLiteral("objectif"));
    // The objective counts only if the element asks for it and the result has the column;
    // otherwise the objective passed for each row stays Null.
    const bool objectif = A->AvecObjectif && colObjectif >= 0;
    const int colMesure = R.IndexColonne(A->Mesure);
    const int colK = K.isEmpty() ? -1 : R.IndexColonne(K);
    const int n = R.NombreLignes();
    A->Couleurs.clear();
    A->Couleurs.reserve(n);
    std::vector<int> colonnes;
    std::vector<bool> textes;
    std::vector<int> tags;
    for (int i = 0; i < A->Noms.size(); ++i) {
        // A name that the result lacks gives a negative index, and the cells of that column then
        // stay Null unless its tag says they are computed.
        colonnes.push_back(R.IndexColonne(A->Noms.at(i)));
        textes.push_back(A->Formats.value(i, tfNombre) == tfTexte);
        tags.push_back(i < g->ColumnCount() ? g->Columns(i)->Tag() : 0);
    }
    const int nc = int(colonnes.size());
    TTdbSourceTableau *donnees = A->DonneesTableau;
    donnees->Preparer(textes, n);
    for (int j = 0; j < n; ++j) {
        const bool vNul = R.EstNul(j, colMesure);
        const double v = R.Nombre(j, colMesure);
        const QVariant valeur = vNul ? QVariant() : QVariant(v);
        const QVariant o =
            objectif && !R.EstNul(j, colObjectif) ? QVariant(R.Nombre(j, colObjectif)) : QVariant();
        double ratio = 0;
        // The call also sets ratio, which the realisation column shows below; NaN there means no
        // realisation and becomes a Null cell.
        A->Couleurs << CouleurLigneTableau(A->Config, PM, A->AvecObjectif, valeur, o, A->Cles.value(j),
                                           ratio);
        for (int i = 0; i < nc; ++i) {
            TTdbSourceTableau::TColonneTableau &c = donnees->Colonne(i);
            const std::size_t r = std::size_t(j);
            double x = 0;
            bool nul = true;
            // A variation needs both the measure and its comparison figure. If either is Null, or
            // Variation gives NaN, the cell stays empty instead of showing 0 %.
            if (tags[std::size_t(i)] == TagVariationTdb) {
                if (!vNul && colK >= 0 && !R.EstNul(j, colK)) {
                    x = Variation(v, R.Nombre(j, colK));
                    nul = std::isnan(x);
                }
            } else if (tags[std::size_t(i)] == TagRealisationTdb) {
                x = ratio;
                nul = std::isnan(ratio);
            } else if (colonnes[std::size_t(i)] >= 0) {
                const int col = colonnes[std::size_t(i)];
                nul = R.EstNul(j, col);
                // Texte is read again for each row because an earlier row may have turned the
                // column to text.
                if (!nul && c.Texte)
                    c.Textes[r] = R.Texte(j, col);
                else if (!nul) {
                    const QVariant brut = R.Valeur(j, col);
                    bool ok = false;
                    x = brut.toDouble(&ok);
                    // a value that is no number (a date, a text) keeps its text
                    if (!ok) {
                        // The whole column changes type, as it cannot mix both. With 12.5, Null
                        // and then a date in rows 0 to 2, row 0 becomes the text "12.5", row 1
                        // stays Null, row 2 takes the date's text, and later rows go through the
                        // text branch above.
                        c.Texte = true;
                        // Preparer gave this column numbers only, so the texts must be sized
                        // before any is written.
                        c.Textes.resize(std::size_t(n));
                        for (std::size_t k = 0; k < r; ++k)
                            if (!c.Nuls[k])
                                c.Textes[k] = QString::number(c.Nombres[k], 'g', 15);
                        c.Textes[r] = brut.toString();
                    }
                }
            }
            // Set after the conversion above, whose loop reads only the flags of the earlier rows.
            c.Nuls[r] = nul;
            if (!c.Texte)
                c.Nombres[r] = nul ? 0 : x;
        }
    }
    // Called after the last cell, so the grid never reads a half-filled column or one about to
    // change type.
    donnees->DataChanged();
    // Passed as information and not as an error, so the empty grid stays visible under the
    // message.
    if (n == 0)
        AfficherEtat(A, QStringLiteral("Aucune donnée sur la période."), false);
}

// Builds a pivot with one row field, one column field and one data field. The three field pointers
// kept in the element point into the pivot and are valid only as long as it lives.
void TTdbRendu::CreerCroise(TTdbElementAffiche *A) {
    A->AvecObjectif = false;
    TTdbColonne m;
    A->Source.Colonne(A->Mesure, m);
    auto *croise = new TGridPivotGrid;
    A->Croise = croise;
    // Grand totals appear only for a measure that sums; adding up averages would show a false
    // total.
    croise->SetRowGrandTotals(m.Agregation == taSomme);
    croise->SetColumnGrandTotals(m.Agregation == taSomme);
    QPointer<TTdbRendu> rendu(this);
    // One callback serves both axes; CroiseLibelleGroupe tells them apart by the field's address.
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

// Gives the pivot group numbers instead of labels, so two keys with the same label stay separate
// groups. If ClesSecondAxe numbers 2023 as 0 and 2024 as 1, the rows (A, 2023), (B, 2023), (A,
// 2024) become the records (0, 0), (1, 0), (0, 1).
void TTdbRendu::RemplirCroise(TTdbElementAffiche *A, const TTdbResultat &R) {
    A->ItmControle->SetVisible(true);
    std::vector<int> indexColonnes;
    std::vector<double> mesures;
    std::vector<char> nuls;
    const QStringList cles = ClesSecondAxe(A->Config.Axe2, A->Mesure, R, &indexColonnes, &mesures, &nuls);
    const int colLibelle = R.IndexColonne(QStringLiteral("libelle"));
    const int colLibelle2 = R.IndexColonne(QStringLiteral("libelle2"));
    const int n = R.NombreLignes();
    // Sized beforehand because labels are stored at the position given by ClesSecondAxe, whatever
    // the order in which the rows bring them.
    A->LibellesColonnes = QStringList(cles.size(), QString());
    // A separate flag is needed since a label may itself be empty, so an empty text does not prove
    // that the column is still unseen.
    std::vector<char> libelleVu(std::size_t(cles.size()), 0);
    QHash<QString, int> lignes;
    A->LibellesLignes.clear();
    A->Croise->BeginRecords();
    A->Croise->SetRecordCount(n);
    for (int j = 0; j < n; ++j) {
        // the element's keys were read from the result when it arrived
        const QString cle = A->Cles.at(j);
        auto it = lignes.constFind(cle);
        if (it == lignes.cend()) {
            // Rows are numbered in order of first appearance; the number is the position at which
            // the label is appended just after.
            it = lignes.insert(cle, int(A->LibellesLignes.size()));
            A->LibellesLignes << R.Texte(j, colLibelle);
        }
        const int c = indexColonnes[std::size_t(j)];
        // The first row of a column supplies its label. A negative index has no label slot, though
        // its record is still passed to the pivot.
        if (c >= 0 && !libelleVu[std::size_t(c)]) {
            libelleVu[std::size_t(c)] = 1;
            A->LibellesColonnes[c] = R.Texte(j, colLibelle2);
        }
        A->Croise->SetRecord(j, it.value(), c, mesures[std::size_t(j)], nuls[std::size_t(j)] != 0);
    }
    A->Croise->EndRecords();
    if (n == 0)
        AfficherEtat(A, QStringLiteral("Aucune donnée sur la période."), false);
}

// Turns a group number set by RemplirCroise back into its label. A Null value or a number outside
// the lists leaves the pivot's own text as it was.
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
