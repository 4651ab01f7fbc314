// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/message_tools/spam_check_service.h"

#include <QList>
#include <QString>
#include <optional>

// One local quality check: passed, failed, or neither while the engine's verdict is pending.
struct QualityCheck
{
    QString title;
    QString desc;
    std::optional<bool> passed;
};

// One piece of advice, from an engine rule or a local rule.
struct OptimizationTip
{
    enum class Icon { code, image, link, error, title, warning, altText, aspectRatio, domain };

    Icon icon;
    quint32 color; // ARGB: red for what blocks delivery, amber for advice, blue for links
    QString badge;
    QString title;
    QString action;
    QString impact;
};

enum class ScoreBand { low, medium, high };

// What the checks and tips are worked out from: the dialog's state at the moment.
struct SpamAnalysisInput
{
    bool hasChecked = false;
    bool isLoading = false;
    std::optional<double> score;
    QList<SpamRule> rules;
    QString subject;
    QString sender;
    QString html;
};

// The spam-score dialog's own judgement beside the engine's: nine quality checks of sender,
// subject, HTML and score, and tips from the engine's rules and local rules. All texts are
// translated. Both lists are empty until a check has been started.
class SpamScoreAnalysis
{
public:
    static QList<QualityCheck> qualityChecks(const SpamAnalysisInput &input);
    static QList<OptimizationTip> optimizationTips(const SpamAnalysisInput &input);

    // Below 2.0 low, below 5.0 medium, anything else (a score that is no number too) high.
    static ScoreBand band(double score);
    static QString scoreLabel(double score);
    static QString scoreDescription(double score);

    static bool isAllCaps(const QString &subject);
    static bool isShouting(const QString &subject);
    static const QStringList &freeMailDomains();       // the four of the sender check
    static const QStringList &freeMailDomainsForTips(); // the same and a fifth
};
