// The kernel's path tests (tests/kernel/gravity_pass_test.cpp, lane_math_test.cpp)
// compiled to WebAssembly with SIMD, under node: the browser's simd128 path gives the
// plain pass's bits and the scalar sin, cos and atan's, on the same cases the desktop's
// paths are held to (tests/web/CMakeLists.txt builds the program).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { temporaryDir, webBuild } from './support.mjs';

const program = join(webBuild, 'node', 'vantorel_kernel_tests.js');

test('the kernel\'s path tests pass in WebAssembly, the simd128 path among them', async (t) => {
  if (!existsSync(program)) {
    t.skip(`${program} is not built: the build found no GoogleTest source (Debian's googletest)`);
    return;
  }
  const dir = temporaryDir(t);
  let output;
  try {
    output = await promisify(execFile)(process.execPath, ['--no-experimental-fetch', program], { cwd: dir });
  } catch (error) {
    assert.fail(`the kernel's tests failed under node:\n${error.stdout}\n${error.stderr}`);
  }
  const passed = output.stdout.match(/\[  PASSED  \] (\d+) tests?/);
  t.diagnostic(passed ? `${passed[1]} tests passed` : output.stdout);
  assert.ok(passed && Number(passed[1]) > 0, output.stdout);
  // The paths were compared, not skipped: the program runs the simd128 path.
  assert.match(output.stdout, /\[       OK \] LaneMath\.EveryPathGivesTheScalarBits/);
});
