#!/usr/bin/env bash
# The include check on a small tree: the arrows the layout allows pass, and
# each arrow it forbids is named and fails the check.
#
#     check_layers_test.sh PATH_TO_CHECK_LAYERS
set -uo pipefail
CHECK="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0

# A tree whose every include is allowed.
make_tree() {
    rm -rf "$WORK/src"
    mkdir -p "$WORK/src"/{app,services,shared,widgets,help,scripts,imposition/window,single_copy/window,variable_data/window,earlier,data_tools,pdf_tools}
    printf '#include "services/tool_table.h"\n#include "pdf_tools/pdf_view.h"\n#include <QWidget>\n' >"$WORK/src/app/tool_windows.cpp"
    printf '#include "shared/module1.h"\n' >"$WORK/src/services/tool_table.h"
    printf '#include "services/tool_table.h"\n' >"$WORK/src/scripts/driver.cpp"
    printf '#include "controls/color_box.h"\n' >"$WORK/src/widgets/preview_panel.h"
    printf '#include "widgets/preview_panel.h"\n#include "services/app_object.h"\n#include "pdf_tools/tool_window.h"\n' >"$WORK/src/pdf_tools/pdf_view.h"
    printf '#include "imposition/window/impose_window.h"\n' >"$WORK/src/single_copy/window/single_copy.h"
    printf '#include "imposition/fields.h"\n' >"$WORK/src/single_copy/grid.cpp"
    printf '#include "variable_data/run/run_steps.h"\n' >"$WORK/src/earlier/old_run.cpp"
    printf '#include "data_tools/get_sql.h"\n#include "help/help_window.h"\n' >"$WORK/src/variable_data/window/data_tab.cpp"
    printf '#include "shared/colour_spec.h"\n' >"$WORK/src/imposition/fields.cpp"
}

expect_pass() {
    local out
    if ! out="$("$CHECK" "$WORK/src" 2>&1)"; then
        echo "FAIL: the allowed tree was refused:"; echo "$out"; failures=$((failures + 1))
    fi
}

# expect_refused FILE LINE MESSAGE: one include line added to a file of the
# allowed tree is named, with the broken rule, and fails the check.
expect_refused() {
    make_tree
    mkdir -p "$(dirname "$WORK/src/$1")"
    printf '%s\n' "$2" >>"$WORK/src/$1"
    local out rc
    out="$("$CHECK" "$WORK/src" 2>&1)"; rc=$?
    if [[ $rc -ne 1 || "$out" != *"$1:"*"$3"* ]]; then
        echo "FAIL: $1 with '$2' gave ($rc):"; echo "$out"; failures=$((failures + 1))
    fi
}

make_tree
expect_pass
expect_refused services/tool_table.h '#include "app/main_menu.h"' "only src/app includes the program's top"
expect_refused pdf_tools/pdf_view.h '#include "app/main_menu.h"' "only src/app includes the program's top"
expect_refused help/help_window.cpp '#  include <app/menu_bar.h>' "only src/app includes the program's top"
expect_refused pdf_tools/pdf_info.cpp '#include "variable_data/layout/drop_target.h"' "a tool includes another tool's file"
expect_refused imposition/fields.cpp '#include "single_copy/grid.h"' "a tool includes another tool's file"
expect_refused variable_data/window/data_tab.cpp '#include "data_tools/vcard.h"' "a tool includes another tool's file"
expect_refused earlier/old_run.cpp '#include "imposition/fields.h"' "a tool includes another tool's file"
expect_refused shared/helpers.cpp '#include "variable_data/editor/field_types.h"' "a layer below the tools includes a tool's file"
expect_refused widgets/preview_panel.h '#include "pdf_tools/page_size.h"' "a layer below the tools includes a tool's file"
expect_refused photos/resize_photos.cpp '#include "../app/tool_table.h"' "an include climbs out of its folder"

[[ $failures -eq 0 ]] && echo "check_layers: every case as expected"
exit $((failures > 0))
