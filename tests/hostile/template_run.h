#pragma once

// A production run of cards of a template's first page, as the hostile and
// look tests run it: the template used and placed as it is, the field rows
// given.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "variable_data/run/production_run.h"
#include "variable_data/run/run_progress.h"
#include "variable_data/run/run_settings.h"

namespace hostiletest {

struct TemplateRun {
    vd::run::JobStatus status = vd::run::JobStatus::Error;
    QString message;
    QStringList outputs;  // the files the run names, whether or not they are there
};

inline TemplateRun run_template(const QString& tpl, const std::vector<QStringList>& rows, int cards = 2) {
    vd::run::RunSettings s;
    s.template_pdf = tpl;
    s.m_use_as_template = true;
    s.m_place_template = true;
    s.m_pg_no = QStringLiteral("1");
    s.m_pg_qty = QString::number(cards);
    s.m_var = rows;
    auto progress = std::make_shared<vd::run::RunProgress>();
    vd::run::ProductionRun job(std::move(s), progress);
    job.run();
    return {progress->job_status(), progress->message(), job.output_files()};
}

}  // namespace hostiletest
