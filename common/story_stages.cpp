/*
 * Reads a map file once, indexes its blocks, and puts each story stage through the finder and the
 * play checks, stopping at the first failure.
 */
#include "common/story_stages.h"

#include "common/map_blocks.h"
#include "common/stage_block.h"
#include "common/story.h"
#include "platform/text_file.h"

bool StoryStagesPlayable(const QString& mapPath) {
  // A stage start reads through bytes that are not CP932, as here.
  const platform::TextRead file = platform::ReadTextLines(mapPath);
  if (file.status != platform::FileStatus::Ok && file.status != platform::FileStatus::BadEncoding) return false;
  const MapBlocks blocks = MapBlocksOf(file.lines);
  // Starts at 1: block 0 is where the editor writes a test play.
  for (int no = 1; no <= LastStage; ++no) {
    const FoundBlock found = findBlockForPlay(file.lines, blocks, no);
    if (found.status != BlockSearch::Found || !validateStageBlock(found.block).isEmpty()) return false;
  }
  return true;
}
