#!/bin/sh
# Rewrites the reference picture of the every-kind page from the current
# drawing code. Run it only when a drawing change is meant; look at the new
# picture before committing it.
set -e
build=${1:-build}
cmake --build "$build" --target test_render
SV_REGENERATE_REFERENCE=1 QT_QPA_PLATFORM=offscreen "$build/tests/test_render" \
    --gtest_filter=ReferencePage.OneObjectOfEveryKindMatchesThePicture
echo "regenerated tests/render/reference/everykind.png on purpose: check it before committing"
