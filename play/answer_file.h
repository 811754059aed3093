#pragma once
// Answer files: the recorded steps of a cleared test play.
void SaveAnsData();
