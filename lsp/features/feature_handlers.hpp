/*
 * Declares the functions that answer the language requests, all with one signature so that a
 * single method table can hold them. Each takes the whole request and returns either an answer or
 * an error.
 */
#pragma once

#include "feature_request.hpp"

// One handler per request method; language_features.cpp lists them.
namespace qor_lsp {

FeatureResult definition(const FeatureRequest& request);
FeatureResult references(const FeatureRequest& request);
FeatureResult prepare_rename(const FeatureRequest& request);
FeatureResult rename(const FeatureRequest& request);
FeatureResult hover(const FeatureRequest& request);
FeatureResult completion(const FeatureRequest& request);
FeatureResult document_symbols(const FeatureRequest& request);
FeatureResult folding_ranges(const FeatureRequest& request);
FeatureResult semantic_tokens_full(const FeatureRequest& request);
FeatureResult semantic_tokens_range(const FeatureRequest& request);

}  // namespace qor_lsp
