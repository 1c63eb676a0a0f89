// Pieces shared by the soaks that kill the shell at random moments: a seeded generator (a failing
// run's moments can be replayed), process checks, and the burial of a killed shell.
import { sleep } from './lib.mjs';

/** A small seeded generator, so a failing run's kill moments can be replayed. */
export function randomSource(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? 0 : sorted[Math.floor(sorted.length / 2)];
}

export function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

export function killNow(pids) {
  for (const pid of pids) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
}

/**
 * Ends the driver of a killed shell and waits until none of its processes is left; answers how
 * many outlived it (and were killed then), since a helper left over would share the data folder
 * with the next shell.
 */
export async function bury(shell, pids) {
  await shell.close({ keepHome: true });
  const deadline = Date.now() + 15000;
  while (pids.some(alive) && Date.now() < deadline) await sleep(50);
  const lingering = pids.filter(alive);
  killNow(lingering);
  return lingering.length;
}
