import type { z } from 'zod';

/** Where an answer leaves its shape, one line per problem; null when it fits. */
export function shapeProblems(shape: z.ZodTypeAny, answer: unknown): string | null {
  const parsed = shape.safeParse(answer);
  if (parsed.success) return null;
  return parsed.error.issues.map((issue) => `${issue.path.join('.') || '(answer)'}: ${issue.message}`).join('\n');
}
