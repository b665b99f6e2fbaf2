// The indicator card of the renderer: one large value coloured by its thresholds or objective, its
// move against the comparison period, the compared value, the objective with its gauge, a line of
// information from the technical columns of the result, and the chart of the last twelve months.

#include "dashboards/render/TdbIndicateur.h"
#include "dashboards/render/TdbRendu.h"
#include "platform/FormatFloat.h"
#include "platform/layout/LayoutControl.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QCursor>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QToolTip>
#include <cmath>

namespace {

// Dynamic property of the trend series: RemplirTendance stores the month labels in it and the
// hover handler of CreerTendance reads them back. Entry i of the list belongs to the point whose x
// is i, so points and labels have to be replaced together.
const char *const ProprieteLibellesCarte = "velmorLibelles";

} // namespace

// An unknown or empty origin gives an empty text, which leaves the information line hidden unless
// another technical column fills it.
QString InformationOrigine(const QString &AOrigine) {
    static const QHash<QString, QString> t = {
        {QStringLiteral("pieces"), QStringLiteral("CA comptable des pièces (comptes 70)")},
        {QStringLiteral("documents"), QStringLiteral("CA comptable des documents (catégories de CA)")},
        {QStringLiteral("livre"), QStringLiteral("CA livré (documents rattachés au stock)")},
        {QStringLiteral("achats"), QStringLiteral("Achats comptables (catégories d'achat comptées)")},
        {QStringLiteral("entrees"), QStringLiteral("Entrées en stock (réceptions rattachées au stock)")},
        {QStringLiteral("factures"), QStringLiteral("Ancienneté calculée par facture")},
        {QStringLiteral("tiers"), QStringLiteral("Ancienneté par tiers (plus ancien impayé) : recalculer les "
                                                 "comptes pour l'avoir par facture")}};
    return t.value(AOrigine);
}

// Builds the controls of the card once; RemplirCarte later only changes their captions, looks and
// visibility. The objective line and its gauge exist only when AvecObjectif is set, so whatever
// touches them has to test that flag or the pointer first.
void TTdbRendu::CreerCarte(TTdbElementAffiche *A) {
    A->LblValeur = AjouterLigneCarte(A, FLafValeur, false);
    A->LblVariation = AjouterLigneCarte(A, FLafGris, true);
    A->LblDetail = AjouterLigneCarte(A, FLafGris, true);
    if (A->AvecObjectif) {
        A->LblObjectif = AjouterLigneCarte(A, FLafGris, true);
        auto *jauge = new QProgressBar;
        jauge->setFixedHeight(18);
        // The bar is bounded to 100 even when the objective is exceeded; the text set by
        // RemplirCarte carries the real percentage.
        jauge->setRange(0, 100);
        jauge->setTextVisible(true);
        jauge->setAlignment(Qt::AlignCenter);
        PreparerControle(jauge);
        A->Jauge = jauge;
        A->ItmJauge = A->Groupe->AddItem(QString(), jauge);
        A->ItmJauge->SetAlignHorz(ahClient);
        A->ItmJauge->SetAlignVert(avClient);
        A->ItmJauge->SetShowCaption(false);
        AjusterEchelle(jauge, FLayout);
    }
    A->LblInfo = AjouterLigneCarte(A, FLafGris, true);
    // an empty card until its first result
    for (TLayoutItem *i :
         {A->LblValeur, A->LblVariation, A->LblDetail, A->LblObjectif, A->ItmJauge, A->LblInfo})
        if (i)
            i->SetVisible(false);
    // Without this call the card has no SerieTendance, and RemplirTendance then returns at once.
    // The trend needs one row per month, hence the test that the source accepts the "mois" axis.
    if (A->Config.Tendance && A->Source.AccepteAxe(QStringLiteral("mois")))
        CreerTendance(A);
}

// Prepares an empty, hidden line chart. RemplirTendance later finds the two axes again through the
// series, so both must stay attached to it.
void TTdbRendu::CreerTendance(TTdbElementAffiche *A) {
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto *serie = new QLineSeries;
    serie->setName(QStringLiteral("12 derniers mois"));
    chart->addSeries(serie);
    auto *x = new QValueAxis;
    auto *y = new QValueAxis;
    // The axes and the series must belong to the chart before attachAxis can link them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(x);
    serie->attachAxis(y);
    // Hidden axes still give the series its scale; only their lines and labels disappear.
    x->setVisible(false);
    y->setVisible(false);
    // the point under the mouse: its month and value
    QObject::connect(serie, &QLineSeries::hovered, serie, [serie](const QPointF &p, bool dessus) {
        if (!dessus) {
            QToolTip::hideText();
            return;
        }
        const QStringList libelles = serie->property(ProprieteLibellesCarte).toStringList();
        // The x of a point is its row number, so hovering at 2.6 rounds to row 3. An index outside
        // the list gives an empty label instead of a failed read.
        const int i = int(std::lround(p.x()));
        const QString argument = i >= 0 && i < libelles.size() ? libelles.at(i) : QString();
        QToolTip::showText(QCursor::pos(),
                           argument + QStringLiteral(" : ") + FormatFloat(QStringLiteral("#,##0"), p.y()));
    });
    // The view takes ownership of the chart, which owns its series and axes, so none of them is
    // deleted separately.
    auto *vue = new QChartView(chart);
    vue->setRenderHint(QPainter::Antialiasing);
    vue->setMinimumHeight(32);
    vue->setMaximumHeight(64);
    vue->setFrameShape(QFrame::NoFrame);
    PreparerControle(vue);
    A->Tendance = vue;
    A->SerieTendance = serie;
    A->ItmTendance = A->Groupe->AddItem(QString(), vue);
    A->ItmTendance->SetAlignHorz(ahClient);
    A->ItmTendance->SetAlignVert(avClient);
    A->ItmTendance->SetShowCaption(false);
    A->ItmTendance->SetVisible(false);
    AjusterEchelle(vue, FLayout);
}

// Gets the monthly series of the card, from the cache when it holds it, otherwise by a background
// request whose answer goes to RemplirTendance.
void TTdbRendu::CalculerTendance(TTdbElementAffiche *A, const TTdbParametres &AParams) {
    // An earlier request is cancelled first, so that its answer cannot replace the trend asked for
    // now.
    if (A->CalculTendance) {
        A->CalculTendance->Annuler();
        A->CalculTendance.reset();
    }
    // Works on a copy: the trend keeps the other parameters of the dashboard but imposes its own
    // period, comparison and axis, and drops the objective.
    TTdbParametres T = AParams;
    T.Periode = tp12MoisGlissants;
    T.Debut = 0;
    T.Fin = 0;
    T.Comparaison = tcAucune;
    T.Axe = QStringLiteral("mois");
    T.Top = 0;
    T.Autres = false;
    T.ObjectifSource.clear();
    T.ObjectifMesure.clear();
    // The key is computed after the overrides. Changing only the dashboard's period or comparison
    // therefore gives the same key, and the cached trend is used again.
    const QString cle = CleCalcul(A->Source, T);
    if (const auto trouve = FCache.constFind(cle); trouve != FCache.cend()) {
        RemplirTendance(A, *trouve.value());
        return;
    }
    // Not shared with other cards: each card's trend is its own request.
    try {
        QPointer<TTdbRendu> rendu(this);
        // The callback must recognise its own request, but the handle exists only once
        // LancerCalcul has returned; this shared slot is filled afterwards. It holds a weak
        // pointer so that the callback does not keep its own request alive. Answers are expected
        // after LancerCalcul has returned.
        auto tenu = std::make_shared<std::weak_ptr<ITdbCalcul>>();
        A->CalculTendance = FServices.LancerCalcul(
            A->Source, T, [rendu, A, cle, tenu](TTdbResultatPtr ARes, const QString &) {
                // the element may be gone, or waiting for a later trend
                if (!rendu || !rendu->Existe(A) || !A->CalculTendance || A->CalculTendance != tenu->lock())
                    return;
                A->CalculTendance.reset();
                if (!ARes) {
                    A->ItmTendance->SetVisible(false);
                    return;
                }
                // Only a real result enters the cache, so a failed trend is requested again next
                // time.
                rendu->FCache.insert(cle, ARes);
                rendu->RemplirTendance(A, *ARes);
            });
        *tenu = A->CalculTendance;
    } catch (const std::exception &) {
        // a trend that cannot start only hides the small chart; the card goes on
        A->CalculTendance.reset();
        A->ItmTendance->SetVisible(false);
    }
}

void TTdbRendu::RemplirTendance(TTdbElementAffiche *A, const TTdbResultat &R) {
    if (!A->SerieTendance)
        return;
    // A single point draws no line, so the chart shows from two rows up.
    A->ItmTendance->SetVisible(R.NombreLignes() > 1);
    // Painting is suspended so that the new points are never drawn against the old axis ranges.
    A->Tendance->setUpdatesEnabled(false);
    QList<QPointF> points;
    QStringList libelles;
    double bas = 0, haut = 0;
    for (int i = 0; i < R.NombreLignes(); ++i) {
        const double v = R.Nombre(i, A->Mesure);
        libelles << R.Texte(i, QStringLiteral("libelle"));
        points << QPointF(i, v);
        // The first row sets both bounds. Starting from zero would flatten a series that stays
        // between 900 and 1000.
        bas = i == 0 ? v : std::min(bas, v);
        haut = i == 0 ? v : std::max(haut, v);
    }
    A->SerieTendance->setProperty(ProprieteLibellesCarte, libelles);
    A->SerieTendance->replace(points);
    // Values from 100 to 200 get a margin of 8, hence an axis from 92 to 208. A flat series at 50
    // gets 49 to 51, which avoids an empty range and centres the line.
    const double marge = haut > bas ? (haut - bas) * 0.08 : 1.0;
    const auto axes = A->SerieTendance->attachedAxes();
    // Twelve rows give a horizontal range of 0 to 11; the minimum of 1 keeps the range from being
    // empty with zero or one row.
    for (QAbstractAxis *axe : axes)
        if (axe->orientation() == Qt::Horizontal)
            axe->setRange(0, std::max(1, R.NombreLignes() - 1));
        else
            axe->setRange(bas - marge, haut + marge);
    A->Tendance->setUpdatesEnabled(true);
}

// Fills the card from the first row of the result. An empty result is accepted: the value becomes
// a dash and the lines that depend on data fall back to their neutral texts.
void TTdbRendu::RemplirCarte(TTdbElementAffiche *A, const TTdbResultat &R) {
    TTdbColonne colonne;
    TTdbFormat F = tfTexte;
    bool PM = false;
    // If the source does not know the measure, it is formatted as text and a higher value is not
    // counted as better.
    if (A->Source.Colonne(A->Mesure, colonne)) {
        F = colonne.Format;
        PM = colonne.PlusMieux;
    }
    const bool ligne = R.NombreLignes() > 0;
    // lines are filled first and shown at the end, so that showing them lays the card out once
    bool avecDetail = true, avecJauge = false;

    const QVariant V = ligne ? R.Valeur(0, A->Mesure) : QVariant();
    A->LblValeur->SetCaption(V.isNull() ? QStringLiteral("—") : FormaterValeur(F, V));

    TTdbCouleur couleur = tcoAucune;
    // CouleurIndicateur fills this ratio; when it is still NaN afterwards, there is no objective
    // to show and the gauge stays hidden.
    double ratio = std::nan("");
    if (A->AvecObjectif) {
        const QVariant O = ligne ? R.Valeur(0, QStringLiteral("objectif")) : QVariant();
        couleur = CouleurIndicateur(A->Config, PM, true, V, O, ratio);
        if (std::isnan(ratio))
            A->LblObjectif->SetCaption(QStringLiteral("Aucun objectif saisi pour cette période"));
        else {
            A->LblObjectif->SetCaption(QStringLiteral("Objectif à date : ") + FormaterValeur(F, O) +
                                       QStringLiteral(" — réalisé à ") + FormaterValeur(tfTaux, ratio));
            avecJauge = true;
            // A ratio of 1.25 fills the bar to 100 while the text says 125 %. The clamp is needed
            // because QProgressBar ignores a value outside its range and would keep the previous
            // one.
            A->Jauge->setValue(int(std::lround(std::clamp(ratio * 100, 0.0, 100.0))));
            A->Jauge->setFormat(FormatFloat(QStringLiteral("0"), ratio * 100) + QStringLiteral(" %"));
            const QColor c =
                couleur == tcoAucune ? A->Jauge->palette().color(QPalette::Highlight) : Couleur(couleur);
            // one solid colour from start to end, the text in the window's own colour; a sheet
            // set again is parsed and applied again, so only a new colour sets it
            const QString feuille = QStringLiteral("QProgressBar { text-align: center; }"
                                                   "QProgressBar::chunk { background-color: %1; }")
                                        .arg(c.name());
            if (A->Jauge->styleSheet() != feuille)
                A->Jauge->setStyleSheet(feuille);
        }
    } else
        couleur = CouleurIndicateur(A->Config, PM, false, V, QVariant(), ratio);
    A->LblValeur->SetLookAndFeel(FLafValeurs[couleur]);

    const QString K = A->Source.ColonneComparaison(A->Mesure);
    QVariant Cmp;
    if (!K.isEmpty() && A->Comparaison != tcAucune && ligne)
        Cmp = R.Valeur(0, K);
    // Both values are needed for a variation; if either is missing, the neutral text below is
    // used.
    if (!EstNulTdb(V) && !EstNulTdb(Cmp)) {
        const double v = V.toDouble(), cmp = Cmp.toDouble();
        const double d = v - cmp;
        QString texte;
        // A rate is compared in points, not in percent: 0.32 against 0.30 gives 2.0 pt. Other
        // measures show the relative change, or "n.s." when it cannot be computed, followed by the
        // difference in brackets.
        if (F != tfTaux) {
            const double r = Variation(v, cmp);
            texte = std::isnan(r)
                        ? QStringLiteral("n.s.")
                        : Signe(r) + FormatFloat(QStringLiteral("0.0"), r * 100) + QStringLiteral(" %");
            texte += QStringLiteral(" (") + Signe(d) + FormaterValeur(F, d) + QLatin1Char(')');
        } else
            texte = Signe(d) + FormatFloat(QStringLiteral("0.0"), d * 100) + QStringLiteral(" pt");
        const QString fleche = d > 0   ? QStringLiteral("▲ ")
                               : d < 0 ? QStringLiteral("▼ ")
                                       : QStringLiteral("= ");
        const QString serie = A->Comparaison == tcN1 ? QStringLiteral("N-1") : QStringLiteral("Précédente");
        A->LblVariation->SetCaption(fleche + texte + QStringLiteral(" par rapport à ") + serie);
        // The near-zero case must come first: with d = 0 and PM false, the next test would be true
        // and show an improvement. That test also handles measures where less is better: d = -50
        // with PM false takes the favourable look.
        A->LblVariation->SetLookAndFeel(std::fabs(d) < 0.005 ? FLafGris
                                        : (d > 0) == PM      ? FLafHausse
                                                             : FLafBaisse);
        A->LblDetail->SetCaption(TdbComparaisonLibelles().value(A->Comparaison) + QStringLiteral(" : ") +
                                 FormaterValeur(F, Cmp));
    } else {
        A->LblVariation->SetCaption(A->Source.Etat ? QStringLiteral("État actuel, exercice en cours")
                                    : A->Comparaison == tcAucune
                                        ? QStringLiteral("Sans comparaison")
                                        : QStringLiteral("Pas de comparaison pour cette mesure"));
        A->LblVariation->SetLookAndFeel(FLafGris);
        avecDetail = false;
    }

    // The order of the blocks below decides the text: the 90-day amount goes before the origin,
    // the margin rate replaces both, the coverage is appended, and a warning replaces everything.
    QString I;
    bool alerte = false;
    // These columns are optional in a result, so each is read only if it is present and there is a
    // row.
    auto existe = [&](const char *ANom) { return ligne && R.IndexColonne(QLatin1String(ANom)) >= 0; };
    if (existe("origine"))
        I = InformationOrigine(R.Texte(0, QStringLiteral("origine")));
    // Skipped when the card's own measure is this column, since the line would repeat the large
    // value.
    if (existe("plus90") && A->Mesure.compare(QLatin1String("plus90"), Qt::CaseInsensitive) != 0) {
        const QVariant p = R.Valeur(0, QStringLiteral("plus90"));
        if (std::fabs(R.Nombre(0, QStringLiteral("plus90"))) >= 0.005)
            I = QStringLiteral("Dont plus de 90 jours : ") + FormaterValeur(tfMontant, p) +
                (I.isEmpty() ? QString() : QStringLiteral(" ; ") + I);
    }
    if (existe("taux") && A->Mesure.compare(QLatin1String("taux"), Qt::CaseInsensitive) != 0) {
        const QVariant t = R.Valeur(0, QStringLiteral("taux"));
        if (!t.isNull())
            I = QStringLiteral("Taux de marge : ") + FormaterValeur(tfTaux, t);
    }
    // With an "ht" of practically zero the coverage is not shown; when that column is absent it
    // still is.
    if (existe("couverture") && !(existe("ht") && std::fabs(R.Nombre(0, QStringLiteral("ht"))) < 0.005)) {
        const double c = R.Nombre(0, QStringLiteral("couverture"));
        if (!I.isEmpty())
            I += QStringLiteral(" ; ");
        I += QStringLiteral("coût connu pour ") + FormaterValeur(tfTaux, c) + QStringLiteral(" du CA livré");
        // A threshold of 0 turns the alert off. With 0.95, a coverage of 0.90 raises it and
        // exactly 0.95 does not.
        alerte = A->Source.SeuilCouverture > 0 && A->Source.SeuilCouverture > c;
        if (alerte)
            I += QStringLiteral(" : marge partielle, des lignes vendues n'ont pas de coût (CUMP)");
    }
    if (existe("avertissement")) {
        const QString texte = R.Texte(0, QStringLiteral("avertissement"));
        if (!texte.isEmpty()) {
            I = texte;
            alerte = true;
        }
    }
    A->LblInfo->SetCaption(I);
    A->LblInfo->SetLookAndFeel(alerte ? FLafAlerte : FLafGris);

    A->LblValeur->SetVisible(true);
    A->LblVariation->SetVisible(true);
    A->LblDetail->SetVisible(avecDetail);
    // On a card without objective these two controls were never created.
    if (A->AvecObjectif) {
        A->LblObjectif->SetVisible(true);
        A->ItmJauge->SetVisible(avecJauge);
    }
    A->LblInfo->SetVisible(!I.isEmpty());
}
