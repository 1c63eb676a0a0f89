/** Request options of the client's four request functions. */
export interface ApiRequestInit extends RequestInit {
  /** Abort the request after this many milliseconds; absent or not positive: no time-out. */
  readonly timeoutMs?: number;
  /**
   * Ask about this branch of the active organisation instead of the active one (moving stock
   * between branches reads the source's stock). The cloud still checks the branch is the
   * organisation's and that the caller may see it; the device only keeps its own branch, so
   * such a read always goes to the cloud.
   */
  readonly branchId?: string;
}
