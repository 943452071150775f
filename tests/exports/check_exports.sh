#!/usr/bin/env bash
# Checks the shared library's dynamic symbol table: what a host needs is exported, the
# library's internal units are not.
set -euo pipefail
library="$1"
symbols="$(nm -D --defined-only -C "$library")"
raw_symbols="$(nm -D --defined-only "$library")"

status=0
# A host that loads the library at run time looks these up by their plain names.
plain=("QuilletInitialize" "QuilletTerminate")
for name in "${plain[@]}"; do
  if ! awk -v name="$name" '$2 == "T" && $3 == name { found = 1 } END { exit !found }' <<<"$raw_symbols"; then
    echo "missing unmangled export: $name"
    status=1
  fi
done

required=(
  "I18NString::I18NString" "VexException::CreateException" "VexaTraceLogger::Log"
  "BrimThrowable::what" "XMLAException::CreateSOAPFaultException" "XMLAErrorMessage::appendToBuffer"
  "XMLAUtils::parseInt32" "XMLAUtils::escapeString"
)
for name in "${required[@]}"; do
  if ! grep -qF -- "$name" <<<"$symbols"; then
    echo "missing export: $name"
    status=1
  fi
done

hidden=("XMLAMessages::registerCatalogues" "quilletLogsDirectory")
for name in "${hidden[@]}"; do
  if grep -qF -- "$name" <<<"$symbols"; then
    echo "internal symbol exported: $name"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "exports as expected"
exit "$status"
